// Streaming an AI answer into the Markdown renderer in headless Chromium: a
// 20,000-character answer (headings, lists, a table, code) fed in 2,000
// pieces, each drawn and laid out before the next. Prints the total main-thread
// time, the worst single piece, and one render of the whole text to compare.
// It reports; it does not fail on a missed target.
//
//   node bench/ai-render/run.mjs
import { createRequire } from "node:module";
import path from "node:path";
import { fileURLToPath } from "node:url";
import { launchBrowser } from "../../packages/client/e2e/harness/browser.mjs";
import { markdownHeader, markdownRow, measured, verdict } from "../lib/results.mjs";

const LENGTH = 20_000;
const PIECES = 2_000;
const RUNS = 3;
const here = path.dirname(fileURLToPath(import.meta.url));
const clientDir = path.resolve(here, "../../packages/client");

async function bundleEntry() {
  const require = createRequire(path.join(clientDir, "package.json"));
  const { build } = await import(require.resolve("vite"));
  const react = (await import(require.resolve("@vitejs/plugin-react"))).default;
  const result = await build({
    root: clientDir,
    configFile: false,
    logLevel: "silent",
    plugins: [react()],
    // The entry sits outside the client; its bare imports resolve there.
    resolve: {
      alias: {
        "react-dom": path.join(clientDir, "node_modules/react-dom"),
        react: path.join(clientDir, "node_modules/react"),
      },
    },
    define: { "process.env.NODE_ENV": JSON.stringify("production") },
    build: {
      write: false,
      minify: true,
      target: "es2022",
      cssCodeSplit: false,
      lib: {
        entry: path.join(here, "entry.tsx"),
        formats: ["iife"],
        name: "aiRender",
        fileName: () => "render.js",
      },
    },
  });
  const outputs = Array.isArray(result) ? result : [result];
  return outputs[0].output.find((chunk) => chunk.type === "chunk").code;
}

// A review answer as a model writes one, repeated to the length wanted.
function answerText() {
  const section = (n) =>
    [
      `## 第 ${n} 处：节奏与用词`,
      "",
      `这一段的**节奏**偏慢，开头两句都在铺垫，读者要到第三句才知道人物在做什么。可以考虑把动作提前，~~删去~~多余的形容词。`,
      "",
      "- 第一句可以更短，去掉“缓缓地”；",
      "- 第二句的比喻与上一章重复；",
      "  - 可换成更具体的细节；",
      "- 对话的引号前后不一致。",
      "",
      "| 位置 | 问题 | 建议 |",
      "| --- | --- | --- |",
      `| 第 ${n} 段第 1 句 | 铺垫过长 | 动作前置 |`,
      "| 第 2 句 | 比喻重复 | 换细节 |",
      "",
      "```text",
      "原句：他缓缓地走进了那间昏暗的屋子。",
      "改后：他推门进屋，屋里很暗。",
      "```",
      "",
      "> 注意：修改后通读一遍，确认语气前后一致。",
      "",
    ].join("\n");
  let text = "";
  for (let n = 1; text.length < LENGTH; n++) text += section(n);
  return text.slice(0, LENGTH);
}

function split(text, count) {
  const size = Math.ceil(text.length / count);
  const pieces = [];
  for (let i = 0; i < text.length; i += size)
    pieces.push(text.slice(i, i + size));
  return pieces;
}

const median = (values) =>
  [...values].sort((a, b) => a - b)[Math.floor((values.length - 1) / 2)];

const browser = await launchBrowser();
try {
  const script = await bundleEntry();
  const text = answerText();
  const pieces = split(text, PIECES);
  const context = await browser.newContext();
  const page = await context.newPage();
  await page.setContent("<!doctype html><html><body></body></html>");
  await page.addScriptTag({ content: script });
  // One warm-up of each, so the figures do not include the first compile.
  await page.evaluate(([p]) => window.renderPieces(p.slice(0, 200)), [pieces]);
  await page.evaluate(([t]) => window.renderWhole(t), [text]);

  const totals = [];
  const worsts = [];
  const wholes = [];
  for (let run = 0; run < RUNS; run++) {
    const times = await page.evaluate(
      ([p]) => window.renderPieces(p),
      [pieces],
    );
    totals.push(times.reduce((sum, ms) => sum + ms, 0));
    worsts.push(Math.max(...times));
    wholes.push(await page.evaluate(([t]) => window.renderWhole(t), [text]));
  }
  const total = median(totals);
  const worst = median(worsts);
  const whole = median(wholes);
  const ratio = total / whole;
  console.log(
    `Streaming Markdown: ${text.length} characters in ${pieces.length} pieces, median of ${RUNS} runs`,
  );
  const row = (fields) => console.log(markdownRow("ai-render", fields));
  console.log(markdownHeader);
  row({ figure: "one render of the whole text", ...measured(whole, 1, "ms") });
  row({
    figure: "all pieces, total",
    ...measured(ratio, 1, "× the whole"),
    shown: `${total.toFixed(0)} ms (${ratio.toFixed(1)}× the whole)`,
    target: "≤ 5×",
    status: verdict(ratio <= 5),
  });
  row({
    figure: "worst single piece",
    ...measured(worst, 1, "ms"),
    target: "≤ 16 ms",
    status: verdict(worst <= 16),
  });
} finally {
  await browser.close();
}
process.exit(0);
