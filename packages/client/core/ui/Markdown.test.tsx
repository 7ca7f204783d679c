import { fireEvent, render } from "@testing-library/react";
import ReactMarkdown from "react-markdown";
import remarkGfm from "remark-gfm";
import { registerLinkOpener } from "../plugins/hostHooks";
import { Markdown } from "./Markdown";
import { splitBlocks, splitGrown, splitText } from "./markdownBlocks";

function draw(content: string) {
  return render(<Markdown content={content} />).container.querySelector(".md-content")!;
}

describe("Markdown safety", () => {
  it.each([
    [
      "a script element",
      "前言\n\n<script>window.hacked = 1</script>\n\n后记",
      "<script>window.hacked = 1</script>",
    ],
    [
      "an image with onerror",
      '看图 <img src="x" onerror="window.hacked = 1"> 完',
      '<img src="x" onerror="window.hacked = 1">',
    ],
    ["an inline tag", "这是<b>粗</b>的", "<b>"],
  ])("%s is shown as text", (_case, content, shown) => {
    const root = draw(content);
    expect(root.querySelector("script, img, b")).toBeNull();
    expect(root.textContent).toContain(shown);
  });

  it.each([
    ["javascript:alert(1)", ""],
    ["JavaScript:alert(1)", ""],
    ["data:text/html,hi", ""],
    ["vbscript:msgbox", ""],
    ["https://example.org/a", "https://example.org/a"],
    ["http://example.org", "http://example.org"],
    ["mailto:writer@example.org", "mailto:writer@example.org"],
    ["irc://irc.example.org/chan", "irc://irc.example.org/chan"],
    ["ircs://irc.example.org/chan", "ircs://irc.example.org/chan"],
    ["xmpp:editor@example.org", "xmpp:editor@example.org"],
    ["chapter-2.md", "chapter-2.md"],
    ["/notes/a", "/notes/a"],
  ])("the link address %s becomes %j", (address, kept) => {
    const root = draw(`[链接](${address}) and ![图](${address})`);
    expect(root.querySelector("a")!.getAttribute("href")).toBe(kept);
    expect(root.querySelector("img")!.getAttribute("src") ?? "").toBe(kept);
  });
});

describe("Markdown extensions", () => {
  it.each([
    ["a table", "| 人物 | 年龄 |\n| --- | --- |\n| 林 | 30 |", "table td"],
    ["strikethrough", "~~删去~~", "del"],
    ["a task list", "- [x] 改好\n- [ ] 待改", 'input[type="checkbox"]'],
    ["a footnote", "正文[^1]\n\n[^1]: 注释", "section.footnotes li"],
    ["a literal link", "见 https://example.org 。", 'a[href="https://example.org"]'],
    ["a code block", "```js\nlet a = 1;\n\nlet b = 2;\n```", "pre code"],
  ])("%s", (_case, content, selector) => {
    expect(draw(content).querySelector(selector)).not.toBeNull();
  });

  it("gives each answer's footnotes ids of their own, and each mark leads into its own answer", () => {
    const { container } = render(
      <>
        <Markdown content={"第一个回答[^1]\n\n[^1]: 甲的注释"} />
        <Markdown content={"第二个回答[^1]\n\n[^1]: 乙的注释"} />
      </>,
    );
    const answers = Array.from(container.querySelectorAll(".md-content"));
    const targets = answers.map((answer) => {
      const href = answer.querySelector("sup a")!.getAttribute("href")!;
      const target = document.getElementById(decodeURIComponent(href.slice(1)));
      return { href, inside: target !== null && answer.contains(target), text: target?.textContent };
    });
    expect(targets[0].href).not.toBe(targets[1].href);
    expect(targets.map((target) => target.inside)).toEqual([true, true]);
    expect(targets[0].text).toContain("甲的注释");
    expect(targets[1].text).toContain("乙的注释");
    // And the way back from the note to its mark stays in the same answer.
    const back = answers[1].querySelector("a[data-footnote-backref]")!.getAttribute("href")!;
    expect(answers[1].contains(document.getElementById(back.slice(1)))).toBe(true);
  });

  it("opens links through the desktop link opener when there is one", () => {
    const opened: string[] = [];
    registerLinkOpener((url) => {
      opened.push(url);
    });
    const root = draw("[官网](https://example.org/)");
    fireEvent.click(root.querySelector("a")!);
    expect(opened).toEqual(["https://example.org/"]);
  });
});

describe("splitBlocks", () => {
  it.each<[string, string, string[]]>([
    ["paragraphs", "一\n\n二\n\n三", ["一\n", "二\n", "三"]],
    ["a heading and a list", "# 题\n\n- a\n- b", ["# 题\n", "- a\n- b"]],
    ["a loose list stays one block", "- a\n\n- b\n\n后", ["- a\n\n- b\n", "后"]],
    ["an indented continuation stays", "- a\n\n  续\n\n后", ["- a\n\n  续\n", "后"]],
    ["blank lines inside a fence", "```\nx\n\ny\n```\n\n后", ["```\nx\n\ny\n```\n", "后"]],
    ["an unfinished fence keeps the rest", "```\nx\n\n# not a heading", ["```\nx\n\n# not a heading"]],
    ["a tilde fence is not closed by backticks", "~~~\na\n```\n\nb\n~~~", ["~~~\na\n```\n\nb\n~~~"]],
    ["definitions keep the text whole", "见[^1]\n\n后\n\n[^1]: 注", ["见[^1]\n\n后\n\n[^1]: 注"]],
    ["a table after a paragraph", "说明\n\n| a |\n| - |\n| 1 |", ["说明\n", "| a |\n| - |\n| 1 |"]],
  ])("%s", (_case, text, blocks) => {
    expect(splitBlocks(text)).toEqual(blocks);
    expect(splitBlocks(text).join("\n")).toBe(text);
  });

  it.each([
    ["blocks, lists and fences", "# 题\n\n- a\n\n  续\n- b\n\n```\nx\n\ny\n```\n\n| a |\n| - |\n\n尾"],
    ["a definition added last", "见[^1]\n\n后\n\n[^1]: 注"],
    ["a label over lines closed later", "[甲\n\n乙\n\n丙]: x\n\n后"],
    ["brackets that are no definition", "a] b\n\n[c] d\n\n  [e]: f\n\n尾"],
    ["a tilde fence", "~~~\na\n```\n\nb\n~~~\n\n后"],
    ["a list item whose marker comes a piece late", "- a\n\n1. b\n\n- c\n\n12) d\n\n-\n\n后"],
  ])("grown one character at a time, %s is cut as the whole text is", (_case, text) => {
    let split = splitText("");
    for (let length = 1; length <= text.length; length++) {
      const prefix = text.slice(0, length);
      split = splitGrown(split, prefix);
      expect(split.blocks).toEqual(splitBlocks(prefix));
    }
  });

  it("a text that did not grow at its end is cut afresh", () => {
    const before = splitText("一\n\n二\n\n三");
    expect(splitGrown(before, "一\n\n四").blocks).toEqual(["一\n", "四"]);
    expect(splitGrown(before, "").blocks).toEqual([""]);
  });

  it("drawn in blocks, a text looks as it does drawn whole", () => {
    const text =
      "# 标题\n\n第一段，**粗体**。\n\n1. 一\n2. 二\n\n- 甲\n\n- 乙\n\n| a | b |\n| - | - |\n| 1 | 2 |\n\n> 引\n\n```\ncode\n\nmore\n```\n\n尾";
    expect(splitBlocks(text).length).toBeGreaterThan(5);
    const whole = render(
      <div>
        <ReactMarkdown remarkPlugins={[remarkGfm]}>{text}</ReactMarkdown>
      </div>,
    ).container.firstElementChild!;
    const squeeze = (html: string) => html.replace(/>\s+</g, "><");
    expect(squeeze(draw(text).innerHTML)).toBe(squeeze(whole.innerHTML));
  });

  it("a long text is drawn in groups that hold the blocks of the whole", () => {
    const text = Array.from({ length: 70 }, (_, n) => (n % 7 === 0 ? `## 第 ${n} 节` : `第 ${n} 段。`)).join(
      "\n\n",
    );
    const whole = render(
      <div>
        <ReactMarkdown remarkPlugins={[remarkGfm]}>{text}</ReactMarkdown>
      </div>,
    ).container.firstElementChild!;
    const root = draw(text);
    // The first blocks stay in the answer itself; the rest come in groups.
    expect(root.firstElementChild!.tagName).toBe("H2");
    expect(root.querySelectorAll(":scope > .md-group")).toHaveLength(2);
    const unwrapped = root.innerHTML.replace(/<\/?div[^>]*>/g, "");
    const squeeze = (html: string) => html.replace(/>\s+</g, "><");
    expect(squeeze(unwrapped)).toBe(squeeze(whole.innerHTML));
  });

  // Each answer's footnote ids are its own; the rest must match exactly.
  const sameIds = (html: string) => html.replace(/md[a-zA-Z0-9_]*-user-content-/g, "user-content-");

  it.each([
    ["a fence opened and closed across pieces", "前言\n\n```js\nlet a = 1;\n\n// # 非标题\n```\n\n后记"],
    ["a tilde fence holding backticks", "~~~\n```\n\n- 非列表\n~~~\n\n尾"],
    ["a loose list with a nested item", "- 甲\n\n  续写\n- 乙\n  - 丙\n\n1. 一\n2. 二\n\n段"],
    [
      "a table grown row by row",
      "说明\n\n| 位置 | 问题 |\n| :-- | --: |\n| 第 1 句 | 铺垫过长 |\n| 第 2 句 | 比喻重复 |\n\n尾",
    ],
    ["a footnote defined last", "正文[^注]。\n\n第二段\n\n[^注]: 注释的内容"],
    [
      "a link and an autolink split across pieces",
      "见[官网](https://example.org/a_b) 与 https://example.org/x 及 www.example.com 。",
    ],
    ["emphasis closed by a later piece", "这一段的**节奏**偏慢，~~删去~~多余的“形容词”**加粗**完"],
    [
      "a heading, a quote and a hard break",
      "## 第 1 处\n\n> 注意：通读一遍\n> 第二行\n\n行尾两个空格  \n下一行",
    ],
  ])("streamed in pieces, %s is drawn at every step as its text drawn whole", (_case, text) => {
    for (const size of [1, 4]) {
      const { container, rerender, unmount } = render(<Markdown content="" />);
      for (let end = size; end < text.length + size; end += size) {
        const prefix = text.slice(0, end);
        rerender(<Markdown content={prefix} />);
        const streamed = container.querySelector(".md-content")!.innerHTML;
        expect(sameIds(streamed), `${size}-character pieces, at ${end}`).toBe(
          sameIds(draw(prefix).innerHTML),
        );
      }
      unmount();
    }
  });

  it("a streamed text ends drawn as the whole text is", () => {
    const text = Array.from({ length: 40 }, (_, n) => `- 第 ${n} 条\n\n第 ${n} 段`).join("\n\n");
    const { container, rerender } = render(<Markdown content="" />);
    for (let end = 7; end < text.length; end += 7) rerender(<Markdown content={text.slice(0, end)} />);
    rerender(<Markdown content={text} />);
    const streamed = container.querySelector(".md-content")!.innerHTML;
    expect(streamed).toBe(draw(text).innerHTML);
  });
});
