import { useT } from "../../core/i18n/useT";
import { useWritingStats } from "../../data/writing/writingStats";
import { openGoalsPanel } from "./goalsPanelStore";

// Today's count in the head bar; it opens the goals panel.
export function TodayCount() {
  const t = useT();
  const today = useWritingStats((state) => state.stats?.today);
  if (today === undefined) return null;
  return (
    <button
      type="button"
      className="head-today hover-accent"
      data-testid="head-today"
      onClick={openGoalsPanel}
    >
      {t("goals.todayCount", { n: today })}
    </button>
  );
}
