import { act, fireEvent, render, screen } from "@testing-library/react";
import { setLanguage } from "../i18n/language";
import { DesktopNotices } from "./DesktopNotices";
import { dismissShellNotice, shellNoticeStore, takeShellNotices } from "./shellNotices";

type Invoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

function withShell(invoke: Invoke) {
  window.lectorinShell = { invoke: vi.fn(invoke) };
  return window.lectorinShell.invoke as ReturnType<typeof vi.fn>;
}

beforeEach(() => {
  setLanguage("zh");
  for (const { id } of shellNoticeStore.getState().notices) dismissShellNotice(id);
});

afterEach(() => {
  delete window.lectorinShell;
  vi.useRealTimers();
});

describe("the shell's notices", () => {
  it("shows what the shell kept, in the page's language, until the writer closes it", async () => {
    const invoke = withShell(async () => [
      { kind: "serverRestarted" },
      { kind: "downloadSaved", path: "/home/w/Downloads/晚潮.md" },
    ]);
    render(<DesktopNotices />);
    await act(() => takeShellNotices());
    expect(invoke).toHaveBeenCalledWith("lectorin:notices|take");
    const shown = screen.getAllByRole("status");
    expect(shown.map((notice) => notice.textContent)).toEqual([
      "本地服务意外停止，已自动重新启动。未保存的文字仍在编辑器里，请再保存一次。",
      "已导出到 /home/w/Downloads/晚潮.md",
    ]);

    act(() => setLanguage("en"));
    expect(screen.getAllByRole("status")[1]).toHaveTextContent("Exported to /home/w/Downloads/晚潮.md");

    // A real button: reachable by Tab and Enter, named for a screen reader.
    fireEvent.click(screen.getAllByRole("button", { name: "Close" })[0]);
    expect(screen.getAllByRole("status")).toHaveLength(1);
  });

  it("a failed export is an alert; where one went fades after a while, the others stay", async () => {
    vi.useFakeTimers();
    withShell(async () => [
      { kind: "pageReloaded" },
      { kind: "downloadFailed", name: "晚潮.md", reason: "No space left on device" },
      { kind: "downloadSaved", path: "/tmp/a.md" },
    ]);
    render(<DesktopNotices />);
    await act(() => takeShellNotices());
    expect(screen.getByRole("alert")).toHaveTextContent("导出 晚潮.md 失败，文件没有保存");
    expect(screen.getAllByRole("status")).toHaveLength(2);
    await act(() => vi.advanceTimersByTimeAsync(60_000));
    expect(screen.getAllByRole("status").map((notice) => notice.dataset.notice)).toEqual(["pageReloaded"]);
    expect(screen.getByRole("alert")).toBeInTheDocument();
  });

  it.each<[string, unknown]>([
    ["not a list", { kind: "serverRestarted" }],
    ["unknown kinds and missing fields", [{ kind: "format-disk" }, { kind: "downloadSaved" }, null, "x"]],
  ])("ignores %s", async (_, reply) => {
    withShell(async () => reply);
    render(<DesktopNotices />);
    await act(() => takeShellNotices());
    expect(screen.queryByRole("status")).toBeNull();
  });

  it("asks nothing outside the shell and survives a refusal", async () => {
    await takeShellNotices();
    const warn = vi.spyOn(console, "warn").mockImplementation(() => {});
    withShell(async () => {
      throw new Error("lectorin:notices|take not allowed");
    });
    await takeShellNotices();
    expect(warn).toHaveBeenCalledWith("[desktop] lectorin:notices|take failed", expect.any(Error));
    expect(shellNoticeStore.getState().notices).toEqual([]);
  });
});
