import { getStorage, setStorage } from "./storage";

describe("storage", () => {
  it("reads back what it stored, as the JSON text of { data }", () => {
    setStorage("lectorin-sidebar-width", 260);
    setStorage("lectorin:last-view", { docId: "d1", view: "fulltext" });
    expect(window.localStorage.getItem("lectorin-sidebar-width")).toBe('{"data":260}');
    expect(getStorage("lectorin-sidebar-width")).toBe(260);
    expect(getStorage("lectorin:last-view")).toEqual({ docId: "d1", view: "fulltext" });
  });

  it.each([
    ["missing", null],
    ["plain text", "zh"],
    ["not JSON", "{data:"],
    ["a JSON text", '"zh"'],
    ["a JSON array", '["zh"]'],
    ["null", "null"],
    ["an object without data", '{"value":"zh"}'],
    ["an empty text", '{"data":""}'],
    ["zero", '{"data":0}'],
    ["false", '{"data":false}'],
  ])("reads an entry that is %s as absent", (_case, text) => {
    if (text !== null) window.localStorage.setItem("key", text);
    expect(getStorage("key")).toBeUndefined();
  });

  it("swallows a refused write and keeps the old value", () => {
    setStorage("theme", "dark");
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new DOMException("full", "QuotaExceededError");
    });
    expect(() => setStorage("theme", "light")).not.toThrow();
    expect(getStorage("theme")).toBe("dark");
  });

  it("reads as absent when storage itself refuses", () => {
    vi.spyOn(Storage.prototype, "getItem").mockImplementation(() => {
      throw new DOMException("denied", "SecurityError");
    });
    expect(getStorage("theme")).toBeUndefined();
  });
});
