import { execFileSync } from "node:child_process";
import mammoth from "mammoth";
import { MAMMOTH_OPTIONS, textOfDocxHtml } from "./docxText";

// A Word document made by another program (pandoc), read by mammoth as the
// page reads it, then turned into the text an import splits.
async function importTextOf(markdown: string): Promise<string> {
  const docx = execFileSync("pandoc", ["-f", "markdown", "-t", "docx", "-o", "-"], { input: markdown });
  const { value } = await mammoth.convertToHtml({ buffer: docx }, MAMMOTH_OPTIONS);
  return textOfDocxHtml(value);
}

describe("the text of a Word document", () => {
  it("keeps headings as chapter headings and paragraphs, lines and cells in order", async () => {
    const markdown = [
      "---\ntitle: 旧书\nauthor: 林远\n---",
      "# 第一章 出发",
      "清晨出门。\\\n第二行",
      "他说：“走吧！” & \\<b\\> 😀",
      "- 列表一\n- 列表二",
      "| 甲 | 乙 |\n|---|---|\n| 丙 | 丁 |",
      "## Chapter 2: *Home*",
      "Text with a footnote.[^1]",
      "[^1]: 注释。",
    ].join("\n\n");
    expect(await importTextOf(markdown)).toBe(
      [
        "# 第一章 出发",
        "清晨出门。\n第二行",
        "他说：“走吧！” & <b> 😀",
        "列表一",
        "列表二",
        "甲",
        "乙",
        "丙",
        "丁",
        "# Chapter 2: Home",
        "Text with a footnote.[1]",
        "注释。",
      ].join("\n\n"),
    );
  });
});
