import { act, fireEvent, render, screen, within } from "@testing-library/react";
import { beforeEach, describe, expect, it, vi } from "vitest";
import { t } from "../../core/i18n/t";
import type { Document } from "../../data/types";
import { WritingStatsStore, type WritingStats } from "../../data/writing/writingStats";
import { fakeRpc } from "../../test/fakeRpc";
import { GoalsPanel } from "./GoalsPanel";
import { GoalsPanelStore, openGoalsPanel, setDailyGoal } from "./goalsPanelStore";
import { TodayCount } from "./TodayCount";

vi.mock("../../core/rpc/rpc", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  rpc: (action: string, payload?: object) => fakeRpc.rpc(action, payload),
}));

const doc: Document = {
  id: "d1",
  title: "晚潮",
  description: "",
  templateId: "novel",
  timeCreated: "",
  timeUpdated: "",
  target: 10000,
  deadline: "2027-01-10",
};

// 2026-12-03 to 2027-01-01, today: 100 words the day before, 300 today.
function thirtyDays(): WritingStats["perDay"] {
  return Array.from({ length: 30 }, (_, index) => ({
    date: index === 29 ? "2027-01-01" : `2026-12-${String(index + 3).padStart(2, "0")}`,
    added: index === 29 ? 300 : index === 28 ? 100 : 0,
    removed: index === 29 ? 50 : 0,
  }));
}

// Answers the calls like a server holding `stats`; updates change the goal.
function serve(stats: WritingStats) {
  let held = { ...stats };
  const updates: Record<string, unknown>[] = [];
  fakeRpc.responder = (action, payload) => {
    if (action === "documents.stats") return held;
    if (action === "documents.update") {
      updates.push(payload);
      held = {
        ...held,
        target: payload.target as number | null,
        deadline: payload.deadline as string | null,
      };
      return { ...doc, target: payload.target, deadline: payload.deadline };
    }
    throw new Error(`unexpected ${action}`);
  };
  return updates;
}

async function openPanel(stats: WritingStats, onDocumentChange = vi.fn()) {
  const updates = serve(stats);
  WritingStatsStore.setState({ docId: doc.id, stats: null });
  render(
    <>
      <TodayCount />
      <GoalsPanel doc={doc} onDocumentChange={onDocumentChange} />
    </>,
  );
  act(() => openGoalsPanel());
  await screen.findByTestId("goals-total");
  return { updates, onDocumentChange };
}

const figures = (fields: Partial<WritingStats> = {}): WritingStats => ({
  total: 4000,
  perDay: thirtyDays(),
  target: 10000,
  deadline: "2027-01-10",
  today: 300,
  ...fields,
});

describe("GoalsPanel", () => {
  beforeEach(() => {
    fakeRpc.reset();
    GoalsPanelStore.setState({ open: false });
    setDailyGoal(500);
  });

  it("shows the total against the target, the pace, today against the daily goal", async () => {
    await openPanel(figures());
    expect(screen.getByTestId("goals-total").textContent).toBe(
      t("goals.ofTarget", { n: 4000, target: 10000 }),
    );
    const [total, today] = screen.getAllByRole("progressbar");
    expect(total.getAttribute("aria-valuenow")).toBe("4000");
    expect(total.getAttribute("aria-valuemax")).toBe("10000");
    expect(today.getAttribute("aria-valuenow")).toBe("300");
    expect(today.getAttribute("aria-valuemax")).toBe("500");
    // 6000 to go over 10 days, 2027-01-01 to 2027-01-10.
    expect(screen.getByText(t("goals.pace", { days: 10, n: 600 }))).toBeTruthy();
    expect(screen.getByTestId("goals-today").textContent).toBe(t("goals.ofTarget", { n: 300, target: 500 }));
    expect(screen.getByTestId("head-today").textContent).toBe(t("goals.todayCount", { n: 300 }));
  });

  it("gives the chart's figures as a table with the running total", async () => {
    await openPanel(figures());
    const rows = within(screen.getByRole("table")).getAllByRole("row");
    const last = rows[rows.length - 1];
    expect(within(last).getByRole("rowheader").textContent).toBe("2027-01-01");
    expect(
      within(last)
        .getAllByRole("cell")
        .map((cell) => cell.textContent),
    ).toEqual(["300", "50", "4000"]);
    const dayBefore = within(rows[rows.length - 2]).getAllByRole("cell");
    expect(dayBefore.map((cell) => cell.textContent)).toEqual(["100", "0", "3750"]);
    expect(screen.getByRole("img", { name: t("goals.chartLabel") })).toBeTruthy();
  });

  it("saves a target and deadline, refuses a count that is not one, and clears with null", async () => {
    const { updates, onDocumentChange } = await openPanel(figures({ target: null, deadline: null }));
    expect(screen.getByText(t("goals.noTarget"))).toBeTruthy();
    const target = screen.getByLabelText(t("goals.target"));
    const deadline = screen.getByLabelText(t("goals.deadline"));

    fireEvent.change(target, { target: { value: "12.5k" } });
    fireEvent.click(screen.getByRole("button", { name: t("common.save") }));
    expect(screen.getByRole("alert").textContent).toBe(t("goals.badTarget"));
    expect(updates).toEqual([]);

    fireEvent.change(target, { target: { value: "8000" } });
    fireEvent.change(deadline, { target: { value: "2027-01-31" } });
    await act(async () => fireEvent.click(screen.getByRole("button", { name: t("common.save") })));
    expect(updates[0]).toEqual({ docId: "d1", target: 8000, deadline: "2027-01-31" });
    expect(onDocumentChange).toHaveBeenCalledWith(expect.objectContaining({ target: 8000 }));
    await screen.findByText(t("goals.ofTarget", { n: 4000, target: 8000 }));

    await act(async () => fireEvent.click(screen.getByRole("button", { name: t("goals.clear") })));
    expect(updates[1]).toEqual({ docId: "d1", target: null, deadline: null });
    await screen.findByText(t("goals.noTarget"));
  });

  it("keeps a daily goal the writer types, and ignores one that is not a count", async () => {
    await openPanel(figures());
    const field = screen.getByLabelText(t("goals.dailyGoal"));
    fireEvent.change(field, { target: { value: "2000" } });
    fireEvent.blur(field);
    expect(GoalsPanelStore.getState().dailyGoal).toBe(2000);
    expect(JSON.parse(window.localStorage.getItem("lectorin-daily-goal") ?? "{}")).toEqual({ data: 2000 });
    fireEvent.change(field, { target: { value: "0" } });
    fireEvent.blur(field);
    expect(GoalsPanelStore.getState().dailyGoal).toBe(2000);
    expect((field as HTMLInputElement).value).toBe("2000");
  });
});
