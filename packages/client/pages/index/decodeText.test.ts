import { execFileSync } from "node:child_process";
import { UndecodableTextError, decodeText } from "./decodeText";

// Bytes as another program writes them: glibc's iconv, not our own encoder.
function encoded(text: string, encoding: string): Uint8Array {
  return new Uint8Array(execFileSync("iconv", ["-f", "UTF-8", "-t", encoding], { input: text }));
}

const withMark = (mark: number[], bytes: Uint8Array) => new Uint8Array([...mark, ...bytes]);

const manuscript = "第一章 出发\r\n“走吧！”他说。😀\r\n\r\n第二章 归来\r\n€ & 《书》\r\n";
const asRead = "第一章 出发\n“走吧！”他说。😀\n\n第二章 归来\n€ & 《书》\n";

describe("decodeText", () => {
  it.each([
    ["UTF-8", () => encoded(manuscript, "UTF-8"), asRead],
    [
      "UTF-8 with a byte-order mark",
      () => withMark([0xef, 0xbb, 0xbf], encoded(manuscript, "UTF-8")),
      asRead,
    ],
    [
      "UTF-16 LE with its mark (Notepad's Unicode)",
      () => withMark([0xff, 0xfe], encoded(manuscript, "UTF-16LE")),
      asRead,
    ],
    ["UTF-16 BE with its mark", () => withMark([0xfe, 0xff], encoded(manuscript, "UTF-16BE")), asRead],
    ["GB18030, emoji in four bytes", () => encoded(manuscript, "GB18030"), asRead],
    ["GBK", () => encoded(manuscript.replace("😀", ""), "GBK"), asRead.replace("😀", "")],
  ])("reads %s, line ends as LF", (_case, bytes, expected) => {
    expect(decodeText(bytes())).toBe(expected);
  });

  it.each([
    ["old Mac line ends", "一\r二\r", "一\n二\n"],
    ["Windows line ends", "一\r\n二", "一\n二"],
    ["a tab and a form feed stay", "一\t二\f", "一\t二\f"],
  ])("turns %s into LF", (_case, text, expected) => {
    expect(decodeText(encoded(text, "UTF-8"))).toBe(expected);
  });

  it.each([
    ["bytes valid in no encoding", new Uint8Array([0xe4, 0xb8, 0xad, 0xff, 0xfe, 0x41])],
    ["UTF-16 without its mark", new Uint8Array([0x41, 0x00, 0x42, 0x00])],
    ["a PNG image", new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00])],
    ["UTF-16 with a mark and a broken last unit", new Uint8Array([0xff, 0xfe, 0x2d, 0x4e, 0x87])],
  ])("refuses %s instead of importing replacement characters", (_case, bytes) => {
    expect(() => decodeText(bytes)).toThrow(UndecodableTextError);
  });
});
