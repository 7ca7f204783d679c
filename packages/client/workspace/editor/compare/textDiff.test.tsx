import { render } from "@testing-library/react";
import { setLanguage, type Language } from "../../../core/i18n/language";
import { InlineDiff, SideBySideDiff } from "./DiffText";
import { diffTexts, splitSentences, tokenize } from "./textDiff";

// The comparison as a reader sees it: text, with <ins> and <del> around what
// changed; the labels only screen readers hear are left out.
function markup(element: Element): string {
  let out = "";
  element.childNodes.forEach((node) => {
    if (node.nodeType === Node.TEXT_NODE) {
      out += node.textContent ?? "";
      return;
    }
    const child = node as Element;
    if (child.classList.contains("sr-only")) return;
    const tag = child.tagName.toLowerCase();
    out += tag === "ins" || tag === "del" ? `<${tag}>${markup(child)}</${tag}>` : markup(child);
  });
  return out;
}

function inlineMarkup(older: string, newer: string): string {
  const { container } = render(<InlineDiff diff={diffTexts(older, newer)} />);
  return markup(container.querySelector(".diff-inline")!);
}

describe("comparing two versions", () => {
  it.each<[string, string, string, string, number, number]>([
    [
      "Chinese edits, by character",
      "清晨出门，雾很大。",
      "清早出门，雾很浓。",
      "清<del>晨</del><ins>早</ins>出门，雾很<del>大</del><ins>浓</ins>。",
      2,
      2,
    ],
    [
      "English edits, by word",
      "The quick brown fox jumps.",
      "The slow brown fox leaps.",
      "The <del>quick</del><ins>slow</ins> brown fox <del>jumps</del><ins>leaps</ins>.",
      9,
      10,
    ],
    [
      "neighbouring English words, as one change",
      "I saw the old grey cat today.",
      "I saw a young black cat today.",
      "I saw <del>the old grey</del><ins>a young black</ins> cat today.",
      11,
      10,
    ],
    [
      "mixed Chinese and English",
      "他打开了 README 文件。",
      "他打开了 CHANGELOG 文件。",
      "他打开了 <del>README</del><ins>CHANGELOG</ins> 文件。",
      9,
      6,
    ],
    [
      "a line break added, shown but not counted",
      "第一句。第二句。",
      "第一句。\n第二句。",
      "第一句。<ins>↵</ins>\n第二句。",
      0,
      0,
    ],
    [
      "a space doubled, shown but not counted",
      "Hello world.",
      "Hello  world.",
      "Hello<del>·</del><ins>··</ins>  world.",
      0,
      0,
    ],
    [
      "a moved sentence",
      "甲走了。乙来了。丙笑了。",
      "乙来了。丙笑了。甲走了。",
      "<del>甲走了。</del>乙来了。丙笑了。<ins>甲走了。</ins>",
      4,
      4,
    ],
    [
      "changed sentences, each beside its rewrite",
      "春天来了。花开了。鸟叫了。",
      "春天到了。花全开了。鸟在叫。",
      "春天<del>来</del><ins>到</ins>了。花<ins>全</ins>开了。鸟<ins>在</ins>叫<del>了</del>。",
      3,
      2,
    ],
    [
      "a sentence replaced by an unrelated one",
      "The cat sat. It was late.",
      "The cat sat. Nobody knew why the storm had come.",
      "The cat sat. <del>It was late.</del><ins>Nobody knew why the storm had come.</ins>",
      29,
      10,
    ],
    [
      "a sentence added at the end of a paragraph, the line break untouched",
      "他许久没有说话。\n\n风起了。",
      "他许久没有说话。又一句。\n\n风起了。",
      "他许久没有说话。<ins>又一句。</ins>\n\n风起了。",
      4,
      0,
    ],
    [
      "an English sentence added, the spaces untouched",
      "It rained. We left.",
      "It rained. Nobody spoke. We left.",
      "It rained. <ins>Nobody spoke. </ins>We left.",
      12,
      0,
    ],
    ["empty, then text", "", "新的一段。", "<ins>新的一段。</ins>", 5, 0],
    ["text, then empty", "旧的。", "", "<del>旧的。</del>", 0, 3],
    [
      "identical texts",
      "一样的文字。\n\n第二段。",
      "一样的文字。\n\n第二段。",
      "一样的文字。\n\n第二段。",
      0,
      0,
    ],
  ])("%s", (_case, older, newer, expected, added, removed) => {
    expect(inlineMarkup(older, newer)).toBe(expected);
    expect(diffTexts(older, newer)).toMatchObject({ added, removed });
  });

  it("lines up each changed sentence with its rewrite in the side-by-side view", () => {
    const diff = diffTexts("春天来了。花开了。鸟叫了。", "春天到了。花全开了。鸟在叫。");
    const { container } = render(<SideBySideDiff diff={diff} />);
    const rows = Array.from(container.querySelectorAll(".diff-side-row"), (row) =>
      Array.from(row.querySelectorAll(".diff-cell"), markup),
    );
    expect(rows).toEqual([
      ["春天<del>来</del>了。", "春天<ins>到</ins>了。"],
      ["花开了。", "花<ins>全</ins>开了。"],
      ["鸟叫<del>了</del>。", "鸟<ins>在</ins>叫。"],
    ]);
  });

  it.each<[Language, string, string]>([
    ["zh", "删除 大", "插入 浓"],
    ["en", "deleted 大", "inserted 浓"],
  ])("names every change for screen readers (%s)", (language, deletion, insertion) => {
    setLanguage(language);
    const { container } = render(<InlineDiff diff={diffTexts("雾很大。", "雾很浓。")} />);
    expect(container.querySelector("del")).toHaveTextContent(deletion);
    expect(container.querySelector("ins")).toHaveTextContent(insertion);
  });

  it("counts no white space, as the sidebar counts", () => {
    expect(diffTexts("", "a b\nc")).toMatchObject({ added: 3, removed: 0 });
  });
});

describe("granularity", () => {
  it.each<[string, string[]]>([
    ["清晨出门", ["清", "晨", "出", "门"]],
    ["AI编辑说：don't stop.", ["AI", "编", "辑", "说", "：", "don't", " ", "stop", "."]],
    ["ひらがなとカタカナ", ["ひ", "ら", "が", "な", "と", "カ", "タ", "カ", "ナ"]],
    ["한국어 문장", ["한", "국", "어", " ", "문", "장"]],
    ["café  3.14\n\n", ["café", "  ", "3", ".", "14", "\n\n"]],
  ])("tokens of %j", (text, expected) => {
    expect(tokenize(text)).toEqual(expected);
  });

  it.each<[string, string[]]>([
    ["他说：“走吧。”然后走了。", ["他说：“走吧。”", "然后走了。"]],
    ["Pi is 3.14. Really? Yes!", ["Pi is 3.14.", " ", "Really?", " ", "Yes!"]],
    ["第一行\n第二行……\n\n第三段", ["第一行", "\n", "第二行……", "\n\n", "第三段"]],
    ["no end mark", ["no end mark"]],
  ])("sentences of %j", (text, expected) => {
    expect(splitSentences(text)).toEqual(expected);
  });
});
