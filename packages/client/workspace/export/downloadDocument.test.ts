import { exportFileName } from "./downloadDocument";

describe("exportFileName", () => {
  it.each([
    [
      "the server's UTF-8 name, decoded",
      `attachment; filename="doc.md"; filename*=UTF-8''%E9%95%BF%E5%A4%9C.md`,
      "长夜",
      "长夜.md",
    ],
    ["matched without regard to case", `attachment; FILENAME*=utf-8''Night%20Song.md`, "x", "Night Song.md"],
    [
      "the name runs up to the next semicolon",
      `attachment; filename*=UTF-8''a%3Bb.md; size=10`,
      "x",
      "a;b.md",
    ],
    ["only a plain filename: the title", `attachment; filename="ignored.md"`, "春水", "春水.md"],
    ["no header: the title", null, "The Lighthouse", "The Lighthouse.md"],
    ["no header and no title", null, "", "document.md"],
    ["a broken escape: the title", `attachment; filename*=UTF-8''%E9%95.md`, "长夜", "长夜.md"],
  ])("%s", (_case, header, title, expected) => {
    expect(exportFileName(header, title)).toBe(expected);
  });

  it.each([
    [".docx", "长夜.docx"],
    [".epub", "长夜.epub"],
    [".txt", "长夜.txt"],
  ])("without the server's name, the title takes the format's extension %s", (extension, expected) => {
    expect(exportFileName(null, "长夜", extension)).toBe(expected);
  });
});
