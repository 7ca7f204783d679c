import { answerCloseRequest, registerCloseGuard } from "./closeRequest";

type Invoke = (command: string, args?: Record<string, unknown>) => Promise<unknown>;

let invoke: ReturnType<typeof vi.fn<Invoke>>;

beforeEach(() => {
  invoke = vi.fn<Invoke>(async () => null);
  window.lectorinShell = { invoke };
});

afterEach(() => {
  delete window.lectorinShell;
});

const sent = () => invoke.mock.calls.map(([command]) => command);

describe("the shell's close request", () => {
  it("with nothing registered, the window may close at once", async () => {
    await answerCloseRequest();
    expect(sent()).toEqual(["lectorin:close|proceed"]);
  });

  it("writes the waiting snapshot first, and closes when there is nothing to ask", async () => {
    const order: string[] = [];
    invoke.mockImplementation(async (command) => void order.push(command));
    const unregister = registerCloseGuard({
      flush: () => order.push("flush"),
      askBeforeClosing: () => false,
    });
    await answerCloseRequest();
    expect(order).toEqual(["flush", "lectorin:close|proceed"]);
    unregister();
  });

  it("keeps the window while the writer is asked, and closes once they chose", async () => {
    let close: (() => void) | undefined;
    const unregister = registerCloseGuard({
      flush: () => {},
      askBeforeClosing: (closeWindow) => {
        close = closeWindow;
        return true;
      },
    });
    await answerCloseRequest();
    expect(sent()).toEqual(["lectorin:close|wait"]);
    close!();
    await Promise.resolve();
    expect(sent()).toEqual(["lectorin:close|wait", "lectorin:close|proceed"]);
    unregister();
  });

  it("a failing flush never keeps the window open, and an old guard is not called after the next one", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const first = { flush: vi.fn(), askBeforeClosing: vi.fn(() => true) };
    const removeFirst = registerCloseGuard(first);
    const removeSecond = registerCloseGuard({
      flush: () => {
        throw new Error("storage full");
      },
      askBeforeClosing: () => false,
    });
    removeFirst(); // late: the second stays
    await answerCloseRequest();
    expect(first.flush).not.toHaveBeenCalled();
    expect(sent()).toEqual(["lectorin:close|proceed"]);
    expect(error).toHaveBeenCalledWith("[desktop] keeping the unsaved text failed", expect.any(Error));
    removeSecond();
  });
});
