import { describe, expect, it } from "vitest";
import table from "../../../../testing/word-count/cases.json";
import { countWords } from "./countWords";

// The same table holds the server's count, so page and server agree.
describe("countWords", () => {
  it.each(table.cases)("$name: $text", ({ text, count }) => {
    expect(countWords(text)).toBe(count);
  });
});
