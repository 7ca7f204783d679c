import { describe, expect, it } from "vitest";
import { daysBetween, deadlinePace, runningTotals, type WritingStats } from "./writingStats";

const stats = (fields: Partial<WritingStats>): WritingStats => ({
  total: 0,
  perDay: [],
  target: null,
  deadline: null,
  today: 0,
  ...fields,
});

describe("deadlinePace", () => {
  it.each([
    ["no target", stats({ deadline: "2027-01-10" }), { kind: "none" }],
    ["no deadline", stats({ target: 1000 }), { kind: "none" }],
    ["target reached", stats({ total: 1200, target: 1000, deadline: "2026-12-01" }), { kind: "reached" }],
    [
      "ten days left, today included",
      stats({ total: 1000, target: 2001, deadline: "2027-01-10" }),
      { kind: "pace", perDay: 101, daysLeft: 10 },
    ],
    [
      "the deadline is today",
      stats({ total: 1000, target: 1500, deadline: "2027-01-01" }),
      { kind: "pace", perDay: 500, daysLeft: 1 },
    ],
    [
      "the deadline has passed",
      stats({ total: 1000, target: 1500, deadline: "2026-12-31" }),
      { kind: "passed", remaining: 500 },
    ],
  ])("%s", (_name, figures, expected) => {
    expect(deadlinePace(figures, "2027-01-01")).toEqual(expected);
  });
});

describe("daysBetween", () => {
  it.each([
    ["2026-12-31", "2027-01-01", 1],
    ["2028-02-28", "2028-03-01", 2], // a leap year
    ["2026-03-28", "2026-03-30", 2], // across a change of summer time
    ["2027-01-05", "2027-01-01", -4],
  ])("%s to %s", (from, to, days) => {
    expect(daysBetween(from, to)).toBe(days);
  });
});

describe("runningTotals", () => {
  it("works back from today's total through each day's change", () => {
    const perDay = [
      { date: "2027-01-01", added: 100, removed: 0 },
      { date: "2027-01-02", added: 0, removed: 0 },
      { date: "2027-01-03", added: 50, removed: 30 },
    ];
    expect(runningTotals(500, perDay)).toEqual([480, 480, 500]);
  });
});
