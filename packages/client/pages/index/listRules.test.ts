import type { Document, Template } from "../../data/types";
import { IMPORT_LIMIT, documentMetaLine, isTooLarge, templateOptionLabel } from "./listRules";

const novel: Template = {
  id: "novel",
  name: { zh: "长篇小说", en: "Novel" },
  desc: { zh: "章节分明", en: "In chapters" },
  attachments: [],
};
const bare: Template = { id: "bare", name: "Bare", attachments: [] };

const doc = (fields: Partial<Document>): Document => ({
  id: "d1",
  title: "长夜",
  description: "",
  templateId: "novel",
  timeCreated: "",
  timeUpdated: "",
  ...fields,
});

describe("the import limit", () => {
  it.each([
    ["exactly the limit", "字".repeat(IMPORT_LIMIT), false],
    ["one code unit more", "字".repeat(IMPORT_LIMIT) + "a", true],
    // A character outside the Basic Multilingual Plane is two code units.
    ["counted in UTF-16 code units", "😀".repeat(IMPORT_LIMIT / 2) + "a", true],
  ])("%s", (_case, text, tooLarge) => {
    expect(isTooLarge(text)).toBe(tooLarge);
  });
});

describe("templateOptionLabel", () => {
  it.each([
    [novel, "zh", "长篇小说 - 章节分明"],
    [novel, "en", "Novel - In chapters"],
    [bare, "en", "Bare"],
  ] as const)("%o in %s reads %s", (template, language, expected) => {
    expect(templateOptionLabel(template, language)).toBe(expected);
  });
});

describe("documentMetaLine", () => {
  const updated = (date: string) => `更新于 ${date}`;
  // Noon UTC falls on the same calendar day in every time zone the tests run in.
  it.each([
    [
      "template and update date",
      doc({ timeUpdated: "2026-03-05T12:00:00.000Z" }),
      "zh",
      "长篇小说 · 更新于 2026/3/5",
    ],
    ["English dates", doc({ timeUpdated: "2026-03-05T12:00:00.000Z" }), "en", "Novel · 更新于 3/5/2026"],
    [
      "creation date when never updated",
      doc({ timeCreated: "2026-01-09T12:00:00.000Z" }),
      "zh",
      "长篇小说 · 更新于 2026/1/9",
    ],
    [
      "unknown template: only the date",
      doc({ templateId: "lost", timeUpdated: "2026-03-05T12:00:00.000Z" }),
      "zh",
      "更新于 2026/3/5",
    ],
    ["no dates: only the template", doc({}), "zh", "长篇小说"],
  ] as const)("%s", (_case, document, language, expected) => {
    expect(documentMetaLine(document, [novel], language, updated)).toBe(expected);
  });
});
