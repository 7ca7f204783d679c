import { eventBus } from "./eventBus";

describe("eventBus", () => {
  it("runs the other handlers when one throws, and names the event in the log", () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const heard: string[] = [];
    const offs = [
      eventBus.on("t:throw", () => heard.push("first")),
      eventBus.on("t:throw", () => {
        throw new Error("boom");
      }),
      eventBus.on("t:throw", (payload) =>
        heard.push(`third ${String((payload as { docId: string }).docId)}`),
      ),
    ];
    eventBus.emit("t:throw", { docId: "d1" });
    expect(heard).toEqual(["first", "third d1"]);
    expect(error).toHaveBeenCalledWith('[bus] handler error for "t:throw"', expect.any(Error));
    offs.forEach((off) => off());
  });

  it("holds a handler added twice once and stops calling it once removed", () => {
    const handler = vi.fn();
    eventBus.on("t:twice", handler);
    eventBus.on("t:twice", handler);
    eventBus.emit("t:twice", 1);
    eventBus.off("t:twice", handler);
    eventBus.emit("t:twice", 2);
    expect(handler.mock.calls).toEqual([[1]]);
  });

  it("takes changes made while emitting into account at the next emit", () => {
    const late = vi.fn();
    const off = eventBus.on("t:copy", () => eventBus.on("t:copy", late));
    eventBus.emit("t:copy");
    expect(late).not.toHaveBeenCalled();
    eventBus.emit("t:copy");
    expect(late).toHaveBeenCalledTimes(1);
    off();
    eventBus.off("t:copy", late);
  });
});
