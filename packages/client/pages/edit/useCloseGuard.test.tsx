import { act, fireEvent, render, screen } from "@testing-library/react";
import { answerCloseRequest } from "../../core/desktop/closeRequest";
import { setLanguage } from "../../core/i18n/language";
import { UnsavedDialog } from "../../data/view/UnsavedDialog";
import { useCloseGuard } from "./useCloseGuard";

type Invoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

// The edit page's part: its draft state, and the quit dialog.
function Editor(props: { dirty: boolean; flushSnapshot: () => void; doSave: () => Promise<boolean> }) {
  const quit = useCloseGuard(props);
  return (
    <UnsavedDialog
      purpose="quit"
      open={quit.quitDialogOpen}
      onCancel={quit.cancelQuit}
      onDiscard={quit.quitWithoutSaving}
      onSave={() => void quit.saveAndQuit()}
    />
  );
}

let invoke: ReturnType<typeof vi.fn<Invoke>>;
const sent = () => invoke.mock.calls.map(([command]) => command);

beforeEach(() => {
  setLanguage("zh");
  invoke = vi.fn<Invoke>(async () => null);
  window.lectorinShell = { invoke };
});

afterEach(() => {
  delete window.lectorinShell;
});

describe("closing the window from the editor", () => {
  it("with the text saved, writes the snapshot and lets the window close", async () => {
    const flushSnapshot = vi.fn();
    render(<Editor dirty={false} flushSnapshot={flushSnapshot} doSave={async () => true} />);
    await act(() => answerCloseRequest());
    expect(flushSnapshot).toHaveBeenCalledOnce();
    expect(sent()).toEqual(["lectorin:close|proceed"]);
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("with unsaved text, asks; cancel keeps the window, quitting without saving closes it", async () => {
    render(<Editor dirty flushSnapshot={() => {}} doSave={async () => true} />);
    await act(() => answerCloseRequest());
    expect(sent()).toEqual(["lectorin:close|wait"]);
    expect(screen.getByText("当前内容尚未保存，是否保存后再退出？")).toBeInTheDocument();

    fireEvent.click(screen.getByRole("button", { name: "取消" }));
    expect(screen.queryByText("当前内容尚未保存，是否保存后再退出？")).toBeNull();
    expect(sent()).toEqual(["lectorin:close|wait"]);

    await act(() => answerCloseRequest());
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "不保存退出" })));
    expect(sent()).toEqual(["lectorin:close|wait", "lectorin:close|wait", "lectorin:close|proceed"]);
  });

  it("save and quit closes only once the save succeeded", async () => {
    const results = [false, true];
    const doSave = vi.fn(async () => results.shift()!);
    render(<Editor dirty flushSnapshot={() => {}} doSave={doSave} />);
    await act(() => answerCloseRequest());
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "保存并退出" })));
    expect(sent()).toEqual(["lectorin:close|wait"]);
    expect(screen.getByText("当前内容尚未保存，是否保存后再退出？")).toBeInTheDocument();
    await act(async () => fireEvent.click(screen.getByRole("button", { name: "保存并退出" })));
    expect(doSave).toHaveBeenCalledTimes(2);
    expect(sent()).toEqual(["lectorin:close|wait", "lectorin:close|proceed"]);
  });
});
