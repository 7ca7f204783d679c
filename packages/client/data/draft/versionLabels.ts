import { formatDateTime, formatDateTimeSeconds } from "../../core/ui/format";

interface LabelledVersion {
  id: string;
  timeCreated: string;
}

// What each version is called on its tab: its minute, its second when
// another version was saved in the same minute, and a number (oldest first)
// when even the second is shared.
export function versionLabels(versions: readonly LabelledVersion[]): Map<string, string> {
  const oldestFirst = [...versions].sort((a, b) => (a.timeCreated < b.timeCreated ? -1 : 1));
  const labels = new Map<string, string>();
  const byMinute = groupBy(oldestFirst, (version) => formatDateTime(version.timeCreated));
  for (const [minute, sameMinute] of byMinute) {
    if (sameMinute.length === 1) {
      labels.set(sameMinute[0].id, minute);
      continue;
    }
    const bySecond = groupBy(sameMinute, (version) => formatDateTimeSeconds(version.timeCreated));
    for (const [second, sameSecond] of bySecond) {
      sameSecond.forEach((version, index) =>
        labels.set(version.id, sameSecond.length === 1 ? second : `${second} #${index + 1}`),
      );
    }
  }
  return labels;
}

function groupBy<T>(items: readonly T[], keyOf: (item: T) => string): Map<string, T[]> {
  const groups = new Map<string, T[]>();
  for (const item of items) {
    const key = keyOf(item);
    const group = groups.get(key);
    if (group) group.push(item);
    else groups.set(key, [item]);
  }
  return groups;
}
