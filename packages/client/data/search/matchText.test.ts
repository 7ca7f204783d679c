import { readFileSync } from "node:fs";
import path from "node:path";
import { findMatches } from "./matchText";

interface MatchingCase {
  name: string;
  text: string;
  query: string;
  caseSensitive?: boolean;
  wholeWord?: boolean;
  hits: [number, number][];
}

// The same table the server's matcher passes, so the find bar and the
// whole-work search find the same.
const table = JSON.parse(
  readFileSync(path.resolve(__dirname, "../../../../testing/text-matching/cases.json"), "utf8"),
) as { cases: MatchingCase[] };

describe("findMatches", () => {
  it.each(table.cases.map((c) => [c.name, c] as const))("%s", (_name, c) => {
    const found = findMatches(c.text, c.query, { caseSensitive: c.caseSensitive, wholeWord: c.wholeWord });
    expect(found.map((match) => [match.offset, match.length])).toEqual(c.hits);
  });

  it("finds nothing for an empty query or one that begins with a mark", () => {
    expect(findMatches("abc", "")).toEqual([]);
    expect(findMatches("e\u0301", "\u0301")).toEqual([]);
  });
});
