// The writing figures of the open document (`documents.stats`), refreshed a
// moment after its paragraphs or chapters change: a save, a deletion or a
// chosen version.
import { createStore } from "zustand/vanilla";
import { rpc } from "../../core/rpc/rpc";
import { bindHook } from "../stores/bindHook";
import { ChapterStore } from "../stores/ChapterStore";
import { ParagraphStore } from "../stores/ParagraphStore";

export interface DayFigures {
  date: string; // local calendar day, YYYY-MM-DD
  added: number;
  removed: number;
}

export interface WritingStats {
  total: number;
  perDay: DayFigures[]; // oldest first, ending today
  target: number | null;
  deadline: string | null;
  today: number; // added today
}

interface WritingStatsState {
  docId: string;
  stats: WritingStats | null;
}

export const WritingStatsStore = createStore<WritingStatsState>()(() => ({ docId: "", stats: null }));
export const useWritingStats = bindHook(WritingStatsStore);

export const CHART_DAYS = 30;
// Long enough for a document's boot to settle into one call.
const REFRESH_DELAY_MS = 400;

export async function loadWritingStats(docId: string): Promise<WritingStats> {
  const stats = await rpc<WritingStats>("documents.stats", { docId, days: CHART_DAYS });
  if (WritingStatsStore.getState().docId === docId) WritingStatsStore.setState({ stats });
  return stats;
}

// Keeps the store on `docId` until the returned function is called.
export function watchWritingStats(docId: string): () => void {
  WritingStatsStore.setState({ docId, stats: null });
  let timer: ReturnType<typeof setTimeout> | undefined;
  const refresh = () => {
    clearTimeout(timer);
    timer = setTimeout(() => {
      loadWritingStats(docId).catch((error: unknown) => console.error("[writingStats]", error));
    }, REFRESH_DELAY_MS);
  };
  refresh();
  const unsubscribers = [
    ParagraphStore.subscribe((now, before) => {
      if (now.paragraphsByChapter !== before.paragraphsByChapter) refresh();
    }),
    ChapterStore.subscribe((now, before) => {
      if (now.chapters !== before.chapters) refresh();
    }),
  ];
  return () => {
    clearTimeout(timer);
    unsubscribers.forEach((unsubscribe) => unsubscribe());
    if (WritingStatsStore.getState().docId === docId) WritingStatsStore.setState({ docId: "", stats: null });
  };
}

// Whole days from `from` to `to` (both YYYY-MM-DD), negative when `to` is earlier.
export function daysBetween(from: string, to: string): number {
  const day = (date: string) => Date.UTC(+date.slice(0, 4), +date.slice(5, 7) - 1, +date.slice(8, 10));
  return Math.round((day(to) - day(from)) / 86_400_000);
}

export type DeadlinePace =
  | { kind: "none" } // no target or no deadline
  | { kind: "reached" }
  | { kind: "passed"; remaining: number }
  | { kind: "pace"; perDay: number; daysLeft: number };

// What it takes to reach the target by the deadline, today included.
export function deadlinePace(stats: WritingStats, today: string): DeadlinePace {
  if (stats.target === null || stats.deadline === null) return { kind: "none" };
  const remaining = stats.target - stats.total;
  if (remaining <= 0) return { kind: "reached" };
  const daysLeft = daysBetween(today, stats.deadline) + 1;
  if (daysLeft <= 0) return { kind: "passed", remaining };
  return { kind: "pace", perDay: Math.ceil(remaining / daysLeft), daysLeft };
}

// The document's count at the end of each day, worked back from today's total.
export function runningTotals(total: number, perDay: readonly DayFigures[]): number[] {
  const totals = new Array<number>(perDay.length);
  let running = total;
  for (let index = perDay.length - 1; index >= 0; index -= 1) {
    totals[index] = running;
    running -= perDay[index].added - perDay[index].removed;
  }
  return totals;
}
