import { act, render, screen } from "@testing-library/react";
import { setLanguage } from "../../core/i18n/language";
import { formatDateTime } from "../../core/ui/format";
import { getToast, showToast } from "../../core/ui/toast";
import { ToastHost } from "../../workspace/layout/ToastHost";

let reply: () => Promise<unknown>;
const calls: string[] = [];
vi.mock("../../core/rpc/rpc", () => ({
  rpc: (action: string) => {
    calls.push(action);
    return reply();
  },
}));

const { announceRecovery, RECOVERY_TOAST_MS } = await import("./recoveryNotice");

const restored = {
  time: "2026-12-15T10:32:13.123Z",
  keptAs: "/home/w/.local/share/lectorin/lectorin.db.damaged-2026-12-15T10-32-13.123Z",
  backup: "lectorin-2026-12-15T09-00-00.000Z.db",
  reason: "file is not a database",
};

beforeEach(() => {
  setLanguage("zh");
  window.sessionStorage.clear();
  calls.length = 0;
  // Start from an empty screen: a toast of 1 ms is gone once its time passes.
  vi.useFakeTimers();
  showToast("reset", 1);
  vi.advanceTimersByTime(1);
  vi.useRealTimers();
});

describe("the notice of a restored backup on the home page", () => {
  it("shows which backup was restored, when, and where the damaged file is, in the page's language", async () => {
    reply = async () => ({ recovery: restored });
    render(<ToastHost />);
    await act(() => announceRecovery());
    expect(calls).toEqual(["system.status"]);
    const time = formatDateTime(restored.time);
    expect(screen.getByRole("status")).toHaveTextContent(
      `启动时（${time}）发现数据库已损坏，已从备份 ${restored.backup} 恢复；损坏的文件保留为 ${restored.keptAs}`,
    );
    expect(getToast()).toMatchObject({ kind: "error", duration: RECOVERY_TOAST_MS });

    setLanguage("en");
    window.sessionStorage.clear();
    await act(() => announceRecovery());
    expect(screen.getByRole("status")).toHaveTextContent(
      `The database was found damaged at start (${time}) and the backup ${restored.backup} was restored; ` +
        `the damaged file was kept as ${restored.keptAs}`,
    );
  });

  it("says so when no backup could be restored", async () => {
    reply = async () => ({ recovery: { ...restored, backup: null } });
    await announceRecovery();
    expect(getToast()?.message).toContain("没有可用的备份，数据从空白开始");
    expect(getToast()?.message).toContain(restored.keptAs);
  });

  it("comes once per server run: not again after a reload, again after the next recovery", async () => {
    reply = async () => ({ recovery: restored });
    await announceRecovery();
    const first = getToast()!.id;
    await announceRecovery();
    expect(getToast()!.id).toBe(first);

    reply = async () => ({ recovery: { ...restored, time: "2026-12-16T08:00:00.000Z" } });
    await announceRecovery();
    expect(getToast()!.id).toBe(first + 1);
  });

  it.each([
    ["nothing was restored", async () => ({ recovery: null })],
    ["the call fails", async () => Promise.reject(new Error("网络请求失败"))],
  ])("shows nothing when %s", async (_case, answer) => {
    reply = answer;
    await announceRecovery();
    expect(getToast()).toBeUndefined();
  });
});
