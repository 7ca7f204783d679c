import { versionLabels } from "./versionLabels";

// Local times, so the labels read the same in any time zone.
const at = (minute: number, second: number, millisecond = 0) =>
  new Date(2026, 2, 7, 9, minute, second, millisecond).toISOString();

describe("version labels", () => {
  it.each([
    {
      name: "versions of different minutes: the minute alone",
      versions: [
        { id: "a", timeCreated: at(5, 10) },
        { id: "b", timeCreated: at(6, 10) },
      ],
      expected: { a: "2026-03-07 09:05", b: "2026-03-07 09:06" },
    },
    {
      name: "two of one minute: their seconds, the other minute untouched",
      versions: [
        { id: "late", timeCreated: at(5, 42) },
        { id: "early", timeCreated: at(5, 3) },
        { id: "alone", timeCreated: at(7, 3) },
      ],
      expected: { early: "2026-03-07 09:05:03", late: "2026-03-07 09:05:42", alone: "2026-03-07 09:07" },
    },
    {
      name: "two of one second: numbered oldest first",
      versions: [
        { id: "second", timeCreated: at(5, 42, 800) },
        { id: "first", timeCreated: at(5, 42, 100) },
        { id: "other", timeCreated: at(5, 50) },
      ],
      expected: {
        first: "2026-03-07 09:05:42 #1",
        second: "2026-03-07 09:05:42 #2",
        other: "2026-03-07 09:05:50",
      },
    },
  ])("$name", ({ versions, expected }) => {
    expect(Object.fromEntries(versionLabels(versions))).toEqual(expected);
  });

  it("gives every version a label of its own", () => {
    const versions = [0, 0, 1, 1, 1, 30].map((second, index) => ({
      id: `v${index}`,
      timeCreated: at(5, second, index),
    }));
    const labels = versionLabels(versions);
    expect(new Set(labels.values()).size).toBe(versions.length);
    expect([...labels.keys()].sort()).toEqual(versions.map((version) => version.id).sort());
  });
});
