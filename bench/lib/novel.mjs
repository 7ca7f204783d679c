// The benchmark novel: the one document every benchmark of the project
// builds and measures against. 50 chapters of 20 paragraphs, each paragraph
// with 3 versions whose last (the current one) is exactly 1,000 characters,
// so the current text is 1,000 paragraphs and 1,000,000 characters; plus the
// outline, characters and world attachments of the novel template.
// The text comes from a seeded generator, so every run builds the same novel.
//
// Usage: node bench/lib/novel.mjs http://127.0.0.1:PORT   (prints the docId)
import { pathToFileURL } from "node:url";
import { callApi, mapPool } from "./http.mjs";

export const novelShape = {
  chapters: 50,
  paragraphsPerChapter: 20,
  versionsPerParagraph: 3,
  currentLength: 1000, // characters of each paragraph's current version
};

const kConcurrency = 8;

// mulberry32: tiny, fast and good enough to pick words.
export function prng(seed) {
  let state = seed >>> 0;
  return () => {
    state = (state + 0x6d2b79f5) >>> 0;
    let t = state;
    t = Math.imul(t ^ (t >>> 15), t | 1);
    t ^= t + Math.imul(t ^ (t >>> 7), t | 61);
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

const words = {
  name: ["林远", "沈青禾", "陆知秋", "苏婉", "顾长风", "老周", "阿蘅", "程夫人", "许先生", "小满"],
  place: ["渡口", "旧城门下", "书院的回廊", "街角的茶馆", "山脚的村子", "长街尽头", "城西的药铺", "后院", "码头", "祠堂前"],
  time: ["清晨", "黄昏时分", "夜深之后", "第二天一早", "雨停以后", "那年冬天", "过了三日", "午后", "天快亮时", "中秋前夕"],
  scene: [
    "细雨落在青石板上", "风从河面上吹过来", "灯笼在檐下轻轻摇晃", "远处传来几声钟响", "院子里的桂花开了",
    "天色渐渐暗了下来", "炉火噼啪作响", "江上起了薄雾", "巷子里一个人也没有", "月光照在窗纸上",
  ],
  action: [
    "推开了那扇木门", "收起了那封信", "望着窗外出神", "把茶杯放回桌上", "想起了父亲的嘱咐", "沉默了很久",
    "翻开了那本旧账册", "握紧了手中的伞", "点亮了桌上的油灯", "在门口站了一会儿", "把钥匙藏进袖中", "回头看了一眼",
  ],
  adverb: ["慢慢地", "忽然", "默默地", "轻轻地", "终于", "不由得", "又一次", "下意识地"],
  feeling: [
    "心里有些不安", "觉得事情并不简单", "隐约明白了什么", "一时说不出话来", "感到一阵莫名的疲惫",
    "心头微微一热", "只觉得眼前的一切都很陌生", "忍不住笑了",
  ],
  link: ["却", "于是", "仿佛", "这才", "随后"],
  speech: [
    "“你来晚了。”", "“这件事不要告诉别人。”", "“明天一早就走吧。”", "“我早就知道会这样。”",
    "“你还记得那条河吗？”", "“再等一等，他会回来的。”", "“账上的银子对不上。”", "“路上小心。”",
  ],
  theme: ["夜话", "旧事", "风波", "来客", "别离", "秋声", "归舟", "残灯", "雪信", "渡口"],
};

const templates = [
  (w) => `${w("time")}，${w("name")}${w("adverb")}${w("action")}。`,
  (w) => `${w("scene")}，${w("name")}${w("feeling")}。`,
  (w) => `${w("name")}站在${w("place")}，${w("action")}，${w("feeling")}。`,
  (w) => `${w("name")}看着${w("name")}，低声说：${w("speech")}`,
  (w) => `${w("name")}${w("action")}，又${w("action")}，${w("link")}${w("feeling")}。`,
  (w) => `没有人知道${w("name")}为什么${w("action")}。`,
  (w) => `${w("time")}的${w("place")}，${w("scene")}。`,
];

// Picks words; never the same word of a kind twice in a row, so a sentence
// does not read "林远看着林远".
function wordPicker(random) {
  const last = {};
  return (kind) => {
    let word;
    do word = words[kind][Math.floor(random() * words[kind].length)];
    while (word === last[kind]);
    last[kind] = word;
    return word;
  };
}

export function sentence(random) {
  const template = templates[Math.floor(random() * templates.length)];
  return template(wordPicker(random));
}

// Sentences up to exactly `length` characters; the last one is cut to fit
// and closed with a full stop.
function prose(random, length) {
  let text = "";
  while (text.length < length) text += sentence(random);
  return text.slice(0, length - 1).replace(/[，。：“”？]+$/, "").padEnd(length - 1, "了") + "。";
}

function seedOf(...parts) {
  return parts.reduce((seed, part) => Math.imul(seed ^ part, 0x9e3779b1) >>> 0, 20240601);
}

// Version `v` of paragraph `p` of chapter `c`; earlier versions vary in length.
export function paragraphText(c, p, v) {
  const random = prng(seedOf(c, p, v));
  const current = v === novelShape.versionsPerParagraph - 1;
  const length = current ? novelShape.currentLength : 800 + Math.floor(random() * 400);
  return prose(random, length);
}

function chapterTitle(c) {
  const pick = wordPicker(prng(seedOf(c, 9999)));
  return `第${c + 1}章 ${pick("place")}${pick("theme")}`;
}

function attachmentTexts() {
  const random = prng(seedOf(7777));
  const outline = Array.from({ length: novelShape.chapters }, (_, c) => `${chapterTitle(c)}：${sentence(random)}`);
  const characters = words.name.map((name) => `${name}：${sentence(random)}${sentence(random)}`);
  const world = Array.from({ length: 20 }, () => prose(random, 150));
  return { outline: outline.join("\n"), characters: characters.join("\n"), world: world.join("\n\n") };
}

async function createChapters(baseUrl, docId) {
  const chapters = [];
  for (let c = 0; c < novelShape.chapters; c++) {
    const chapter = await callApi(baseUrl, "chapters.create", { docId, title: chapterTitle(c) });
    chapters.push({ id: chapter.id, paragraphIds: [] });
  }
  return chapters;
}

// Paragraphs of one chapter are created one after another so their order is fixed.
async function createParagraphs(baseUrl, docId, chapter) {
  for (let p = 0; p < novelShape.paragraphsPerChapter; p++) {
    const paragraph = await callApi(baseUrl, "paragraphs.create", { docId, chapterId: chapter.id });
    chapter.paragraphIds.push(paragraph.id);
  }
}

// Versions of one paragraph are created in order, so the last is the current one.
async function createVersions(baseUrl, docId, { chapterId, paragraphId, c, p }) {
  for (let v = 0; v < novelShape.versionsPerParagraph; v++) {
    const content = paragraphText(c, p, v);
    await callApi(baseUrl, "paragraphDrafts.create", { docId, chapterId, paragraphId, content });
  }
}

async function createAttachments(baseUrl, docId) {
  for (const [type, content] of Object.entries(attachmentTexts())) {
    await callApi(baseUrl, "attachments.ensure", { docId, type });
    await callApi(baseUrl, "attachmentDrafts.create", { docId, type, content });
  }
}

// Builds the novel through the API of the server at `baseUrl`.
export async function buildNovel(baseUrl) {
  const doc = await callApi(baseUrl, "documents.create", {
    title: "长河旧梦",
    description: "基准测试用的长篇小说",
    templateId: "novel",
  });
  const docId = doc.id;
  await createAttachments(baseUrl, docId);
  const chapters = await createChapters(baseUrl, docId);
  await mapPool(chapters, kConcurrency, (chapter) => createParagraphs(baseUrl, docId, chapter));
  const paragraphs = chapters.flatMap((chapter, c) =>
    chapter.paragraphIds.map((paragraphId, p) => ({ chapterId: chapter.id, paragraphId, c, p })),
  );
  await mapPool(paragraphs, kConcurrency, (paragraph) => createVersions(baseUrl, docId, paragraph));
  return { docId, chapters };
}

if (process.argv[1] && import.meta.url === pathToFileURL(process.argv[1]).href) {
  const baseUrl = process.argv[2];
  if (!baseUrl) {
    console.error("usage: node bench/lib/novel.mjs http://127.0.0.1:PORT");
    process.exit(2);
  }
  const { docId } = await buildNovel(baseUrl);
  console.log(docId);
  process.exit(0); // the keep-alive sockets would otherwise hold the process open
}
