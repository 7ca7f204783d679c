import {
  dismissToast,
  getToast,
  holdToast,
  releaseToast,
  showActionToast,
  showErrorToast,
  showToast,
  subscribeToast,
} from "./toast";

describe("toast", () => {
  beforeEach(() => {
    vi.useFakeTimers();
    // Start every case from an empty screen: a zero-length toast is gone at once.
    showToast("reset", 1);
    vi.advanceTimersByTime(1);
  });
  afterEach(() => vi.useRealTimers());

  it("shows an info toast for 2 s and an error toast for 3 s", () => {
    showToast("  已保存  ");
    expect(getToast()).toMatchObject({ message: "已保存", kind: "info", duration: 2000 });
    vi.advanceTimersByTime(1999);
    expect(getToast()).toBeDefined();
    vi.advanceTimersByTime(1);
    expect(getToast()).toBeUndefined();

    showErrorToast("保存失败，请重试");
    expect(getToast()).toMatchObject({ kind: "error", duration: 3000 });
    vi.advanceTimersByTime(2999);
    expect(getToast()).toBeDefined();
    vi.advanceTimersByTime(1);
    expect(getToast()).toBeUndefined();
  });

  it("numbers toasts one after another", () => {
    showToast("a");
    const first = getToast()!.id;
    showToast("b");
    expect(getToast()!.id).toBe(first + 1);
  });

  it("replaces an error toast at once, and the old timer no longer fires", () => {
    showErrorToast("网络请求失败");
    vi.advanceTimersByTime(1000);
    showToast("已保存");
    expect(getToast()).toMatchObject({ message: "已保存", kind: "info" });
    // The error toast would have ended here, 3 s after it was shown.
    vi.advanceTimersByTime(1999);
    expect(getToast()?.message).toBe("已保存");
    vi.advanceTimersByTime(1);
    expect(getToast()).toBeUndefined();
  });

  it("ignores a message of only spaces and keeps the current toast", () => {
    showToast("已保存");
    const shown = getToast();
    showToast("   ");
    showErrorToast("");
    expect(getToast()).toBe(shown);
  });

  it("keeps a toast of duration 0 until the next one", () => {
    showToast("正在导出", 0);
    vi.advanceTimersByTime(60_000);
    expect(getToast()?.message).toBe("正在导出");
    showToast("导出完成");
    expect(getToast()?.message).toBe("导出完成");
  });

  it("tells every listener of every change, even when one of them throws", () => {
    const heard: string[] = [];
    const unsubscribeBroken = subscribeToast(() => {
      throw new Error("broken listener");
    });
    const unsubscribe = subscribeToast(() => heard.push(getToast()?.message ?? "(none)"));
    showToast("已保存");
    vi.advanceTimersByTime(2000);
    unsubscribe();
    showToast("not heard");
    unsubscribeBroken();
    expect(heard).toEqual(["已保存", "(none)"]);
  });

  it("carries an action's button for 6 s", () => {
    const run = vi.fn();
    showActionToast("当前版本已改为 09:05", { label: "撤销", run });
    expect(getToast()).toMatchObject({ kind: "info", duration: 6000, action: { label: "撤销" } });
    vi.advanceTimersByTime(5999);
    getToast()!.action!.run();
    expect(run).toHaveBeenCalledTimes(1);
    vi.advanceTimersByTime(1);
    expect(getToast()).toBeUndefined();
  });

  it("stays while held and gets its whole time again when released", () => {
    showActionToast("当前版本已改为 09:05", { label: "撤销", run: () => {} });
    const id = getToast()!.id;
    vi.advanceTimersByTime(5000);
    holdToast(id);
    vi.advanceTimersByTime(60_000);
    expect(getToast()?.id).toBe(id);
    releaseToast(id);
    vi.advanceTimersByTime(5999);
    expect(getToast()?.id).toBe(id);
    vi.advanceTimersByTime(1);
    expect(getToast()).toBeUndefined();
  });

  it("is dismissed by its id only, never one that replaced it", () => {
    showActionToast("当前版本已改为 09:05", { label: "撤销", run: () => {} });
    const first = getToast()!.id;
    showToast("已保存");
    dismissToast(first);
    holdToast(first);
    expect(getToast()?.message).toBe("已保存");
    vi.advanceTimersByTime(2000);
    expect(getToast()).toBeUndefined();

    showActionToast("当前版本已改为 09:06", { label: "撤销", run: () => {} });
    dismissToast(getToast()!.id);
    expect(getToast()).toBeUndefined();
  });
});
