// Whether the goals panel is open, and the writer's daily goal (a preference
// of this window, like the theme).
import { createStore } from "zustand/vanilla";
import { getStorage, setStorage } from "../../core/ui/storage";
import { bindHook } from "../../data/stores/bindHook";

export const DAILY_GOAL_KEY = "lectorin-daily-goal";
export const DEFAULT_DAILY_GOAL = 1000;

function storedDailyGoal(): number {
  const stored = getStorage<number>(DAILY_GOAL_KEY);
  return typeof stored === "number" && Number.isInteger(stored) && stored > 0 ? stored : DEFAULT_DAILY_GOAL;
}

interface GoalsPanelState {
  open: boolean;
  dailyGoal: number;
}

export const GoalsPanelStore = createStore<GoalsPanelState>()(() => ({
  open: false,
  dailyGoal: storedDailyGoal(),
}));
export const useGoalsPanel = bindHook(GoalsPanelStore);

export const openGoalsPanel = () => GoalsPanelStore.setState({ open: true });
export const closeGoalsPanel = () => GoalsPanelStore.setState({ open: false });

export function setDailyGoal(goal: number): void {
  setStorage(DAILY_GOAL_KEY, goal);
  GoalsPanelStore.setState({ dailyGoal: goal });
}

// A count typed by the writer: a whole number above zero, or null.
export function parseCount(text: string): number | null {
  const trimmed = text.trim();
  if (!/^\d{1,10}$/.test(trimmed)) return null;
  const value = Number(trimmed);
  return value > 0 && value <= 1_000_000_000 ? value : null;
}
