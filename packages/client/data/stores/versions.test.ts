import { inOrder } from "./order";
import { firstPageOfVersions } from "./versions";

const versions = (count: number) => Array.from({ length: count }, (_, index) => ({ id: `v${index + 1}` }));

describe("the first page of versions", () => {
  it.each([
    {
      name: "six, current among the first five",
      count: 6,
      current: "v3",
      shown: ["v1", "v2", "v3", "v4", "v5"],
      hasMore: true,
    },
    {
      name: "six, current sixth",
      count: 6,
      current: "v6",
      shown: ["v1", "v2", "v3", "v4", "v5", "v6"],
      hasMore: false,
    },
    {
      name: "seven, current last",
      count: 7,
      current: "v7",
      shown: ["v1", "v2", "v3", "v4", "v5", "v7"],
      hasMore: true,
    },
    { name: "three", count: 3, current: "v2", shown: ["v1", "v2", "v3"], hasMore: false },
    { name: "none", count: 0, current: "", shown: [], hasMore: false },
    { name: "six, no current", count: 6, current: "", shown: ["v1", "v2", "v3", "v4", "v5"], hasMore: true },
    { name: "five", count: 5, current: "v5", shown: ["v1", "v2", "v3", "v4", "v5"], hasMore: false },
  ])("$name", ({ count, current, shown, hasMore }) => {
    const page = firstPageOfVersions(versions(count), current);
    expect(page.shown.map((draft) => draft.id)).toEqual(shown);
    expect(page.hasMore).toBe(hasMore);
  });
});

describe("applying a new order", () => {
  it.each([
    { held: ["a", "b", "c"], order: ["b", "a", "c"], result: ["b", "a", "c"] },
    { held: ["a", "b", "c"], order: ["c", "x", "a"], result: ["c", "a"] },
    { held: [], order: ["a"], result: [] },
  ])("$held in order $order gives $result", ({ held, order, result }) => {
    expect(
      inOrder(
        held.map((id) => ({ id })),
        order,
      ).map((entry) => entry.id),
    ).toEqual(result);
  });
});
