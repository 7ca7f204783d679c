import { useEffect, useId, useState } from "react";
import { useT } from "../../core/i18n/useT";
import { Button } from "../../core/ui/Button";
import { Dialog } from "../../core/ui/Dialog";
import { updateDocument } from "../../data/stores/DocumentStore";
import type { Document } from "../../data/types";
import {
  deadlinePace,
  loadWritingStats,
  useWritingStats,
  type WritingStats,
} from "../../data/writing/writingStats";
import { closeGoalsPanel, parseCount, setDailyGoal, useGoalsPanel } from "./goalsPanelStore";
import { WritingChart } from "./WritingChart";
import "./goals.css";

function ProgressBar({ value, max, label }: { value: number; max: number; label: string }) {
  const share = max > 0 ? Math.min(1, value / max) : 0;
  return (
    <div
      className="goals-progress"
      role="progressbar"
      aria-label={label}
      aria-valuemin={0}
      aria-valuemax={max}
      aria-valuenow={Math.min(value, max)}
    >
      <div className="goals-progress-fill" style={{ width: `${(share * 100).toFixed(1)}%` }} />
    </div>
  );
}

function PaceLine({ stats }: { stats: WritingStats }) {
  const t = useT();
  const today = stats.perDay[stats.perDay.length - 1]?.date ?? "";
  const pace = deadlinePace(stats, today);
  if (pace.kind === "none") return null;
  const text =
    pace.kind === "reached"
      ? t("goals.reached")
      : pace.kind === "passed"
        ? t("goals.passed", { n: pace.remaining })
        : t("goals.pace", { days: pace.daysLeft, n: pace.perDay });
  return <p className="goals-pace">{text}</p>;
}

// A labelled field for a count; Enter (not one that picks an input-method
// candidate) confirms it.
function CountField(props: {
  label: string;
  value: string;
  onChange: (text: string) => void;
  onConfirm: () => void;
  onBlur?: () => void;
}) {
  const id = useId();
  return (
    <>
      <label htmlFor={id}>{props.label}</label>
      <input
        id={id}
        className="goals-input"
        inputMode="numeric"
        value={props.value}
        onChange={(event) => props.onChange(event.target.value)}
        onBlur={props.onBlur}
        onKeyDown={(event) => {
          if (event.key === "Enter" && !event.nativeEvent.isComposing) props.onConfirm();
        }}
      />
    </>
  );
}

function GoalForm({ doc, onSaved }: { doc: Document; onSaved: (doc: Document) => void }) {
  const t = useT();
  const deadlineId = useId();
  const [target, setTarget] = useState(doc.target == null ? "" : String(doc.target));
  const [deadline, setDeadline] = useState(typeof doc.deadline === "string" ? doc.deadline : "");
  const [error, setError] = useState("");
  const [busy, setBusy] = useState(false);

  const save = async (changes: { target: number | null; deadline: string | null }) => {
    setBusy(true);
    setError("");
    try {
      onSaved(await updateDocument(doc.id, changes));
      await loadWritingStats(doc.id);
    } catch (failure) {
      setError(failure instanceof Error ? failure.message : t("error.operationFailed"));
    } finally {
      setBusy(false);
    }
  };
  const onSave = () => {
    const count = target.trim() ? parseCount(target) : null;
    if (target.trim() && count === null) {
      setError(t("goals.badTarget"));
      return;
    }
    void save({ target: count, deadline: deadline || null });
  };
  const onClear = () => {
    setTarget("");
    setDeadline("");
    void save({ target: null, deadline: null });
  };

  return (
    <div className="goals-form">
      <CountField label={t("goals.target")} value={target} onChange={setTarget} onConfirm={onSave} />
      <label htmlFor={deadlineId}>{t("goals.deadline")}</label>
      <input
        id={deadlineId}
        className="goals-input"
        type="date"
        value={deadline}
        onChange={(event) => setDeadline(event.target.value)}
      />
      <div className="goals-form-actions">
        <Button size="sm" disabled={busy} onClick={onSave}>
          {t("common.save")}
        </Button>
        <Button size="sm" variant="ghost" disabled={busy} onClick={onClear}>
          {t("goals.clear")}
        </Button>
      </div>
      {error ? (
        <p className="goals-error" role="alert">
          {error}
        </p>
      ) : null}
    </div>
  );
}

function DailyGoal({ today }: { today: number }) {
  const t = useT();
  const dailyGoal = useGoalsPanel((state) => state.dailyGoal);
  const [text, setText] = useState(String(dailyGoal));
  const commit = () => {
    const goal = parseCount(text);
    if (goal === null) setText(String(dailyGoal));
    else setDailyGoal(goal);
  };
  return (
    <section className="goals-section" aria-label={t("goals.today")}>
      <div className="goals-figure">
        <span className="goals-figure-label">{t("goals.today")}</span>
        <span className="goals-figure-value" data-testid="goals-today">
          {t("goals.ofTarget", { n: today, target: dailyGoal })}
        </span>
      </div>
      <ProgressBar value={today} max={dailyGoal} label={t("goals.today")} />
      <div className="goals-form goals-daily">
        <CountField
          label={t("goals.dailyGoal")}
          value={text}
          onChange={setText}
          onConfirm={commit}
          onBlur={commit}
        />
      </div>
    </section>
  );
}

// The work's goals: its total against the target, the pace the deadline
// asks for, today against the daily goal, and the last 30 days.
export function GoalsPanel({
  doc,
  onDocumentChange,
}: {
  doc: Document | null;
  onDocumentChange: (doc: Document) => void;
}) {
  const t = useT();
  const open = useGoalsPanel((state) => state.open);
  const stats = useWritingStats((state) => state.stats);
  const [failed, setFailed] = useState(false);
  const docId = doc?.id ?? "";
  // Fresh figures each time it opens.
  useEffect(() => {
    if (!open || !docId) return;
    loadWritingStats(docId).then(
      () => setFailed(false),
      () => setFailed(true),
    );
  }, [open, docId]);
  if (!open || !doc) return null;
  return (
    <Dialog open title={t("goals.title")} onClose={closeGoalsPanel} className="goals-panel">
      {stats ? (
        <div className="goals-body">
          <section className="goals-section" aria-label={t("goals.total")}>
            <div className="goals-figure">
              <span className="goals-figure-label">{t("goals.total")}</span>
              <span className="goals-figure-value" data-testid="goals-total">
                {stats.target === null
                  ? t("goals.count", { n: stats.total })
                  : t("goals.ofTarget", { n: stats.total, target: stats.target })}
              </span>
            </div>
            {stats.target === null ? (
              <p className="goals-hint">{t("goals.noTarget")}</p>
            ) : (
              <ProgressBar value={stats.total} max={stats.target} label={t("goals.total")} />
            )}
            <PaceLine stats={stats} />
            <GoalForm key={doc.id} doc={doc} onSaved={onDocumentChange} />
          </section>
          <DailyGoal today={stats.today} />
          <section className="goals-section" aria-label={t("goals.chart")}>
            <div className="goals-figure-label">{t("goals.chart")}</div>
            <WritingChart total={stats.total} perDay={stats.perDay} />
          </section>
        </div>
      ) : (
        <div className="goals-body goals-waiting">
          {failed ? <p role="alert">{t("error.loadFailed")}</p> : <div className="spinner" />}
        </div>
      )}
    </Dialog>
  );
}
