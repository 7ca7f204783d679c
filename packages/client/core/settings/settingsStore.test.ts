import type { Settings } from "./settingsApi";

const pending: {
  action: string;
  payload: Partial<Settings>;
  resolve: (value: Settings) => void;
  reject: (e: Error) => void;
}[] = [];

vi.mock("../rpc/rpc", () => ({
  rpc: (action: string, payload: Partial<Settings>) =>
    new Promise((resolve, reject) => pending.push({ action, payload, resolve, reject })),
}));

const { settingsStore } = await import("./settingsStore");

const reply = (changes: Partial<Settings>): Settings => ({
  apiKey: "",
  apiBaseUrl: "",
  model: "",
  style: "gentle",
  showThinking: true,
  dataDir: "",
  authorName: "",
  ...changes,
});

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

beforeEach(() => {
  pending.length = 0;
  settingsStore.setState({ style: "gentle", showThinking: true, stored: "idle" });
  vi.spyOn(console, "error").mockImplementation(() => {});
});

describe("setStyle", () => {
  it("shows the choice at once and sends only the style", async () => {
    const done = settingsStore.getState().setStyle("strict");
    expect(settingsStore.getState().style).toBe("strict");
    expect(pending.map((call) => call.payload)).toEqual([{ style: "strict" }]);
    pending[0].resolve(reply({ style: "strict" }));
    await done;
    expect(settingsStore.getState().style).toBe("strict");
  });

  it("keeps the second choice when the replies arrive in reverse order", async () => {
    const first = settingsStore.getState().setStyle("strict");
    const second = settingsStore.getState().setStyle("praise");
    pending[1].resolve(reply({ style: "praise" }));
    await second;
    pending[0].resolve(reply({ style: "strict" }));
    await first;
    expect(settingsStore.getState().style).toBe("praise");
  });

  it("restores the previous style when the call fails", async () => {
    const done = settingsStore.getState().setStyle("strict");
    pending[0].reject(new Error("保存失败"));
    await done;
    expect(settingsStore.getState().style).toBe("gentle");
    expect(console.error).toHaveBeenCalledWith("[settingsStore] setStyle failed", expect.any(Error));
  });

  it("lets a late failure of an earlier call leave the later choice alone", async () => {
    const first = settingsStore.getState().setStyle("strict");
    const second = settingsStore.getState().setStyle("praise");
    pending[0].reject(new Error("网络请求失败"));
    await first;
    expect(settingsStore.getState().style).toBe("praise");
    pending[1].resolve(reply({ style: "praise" }));
    await second;
    expect(settingsStore.getState().style).toBe("praise");
  });
});

describe("setShowThinking", () => {
  it.each([
    [false, false],
    [true, true],
    [undefined, true],
  ])("a reply of %s shows thinking %s", async (stored, shown) => {
    settingsStore.setState({ showThinking: !shown });
    const done = settingsStore.getState().setShowThinking(shown);
    pending[0].resolve(reply({ showThinking: stored as boolean }));
    await done;
    expect(settingsStore.getState().showThinking).toBe(shown);
  });

  it("restores the previous value when the call fails", async () => {
    const done = settingsStore.getState().setShowThinking(false);
    expect(settingsStore.getState().showThinking).toBe(false);
    expect(pending[0].payload).toEqual({ showThinking: false });
    pending[0].reject(new Error("保存失败"));
    await done;
    await flush();
    expect(settingsStore.getState().showThinking).toBe(true);
  });
});

describe("loadStored", () => {
  it("reads the stored choices once, however often it is asked", async () => {
    const first = settingsStore.getState().loadStored();
    const second = settingsStore.getState().loadStored();
    expect(pending.map((call) => call.action)).toEqual(["settings.get"]);
    pending[0].resolve(reply({ style: "strict", showThinking: false }));
    await Promise.all([first, second]);
    expect(settingsStore.getState()).toMatchObject({ style: "strict", showThinking: false });
    await settingsStore.getState().loadStored();
    expect(pending).toHaveLength(1);
  });

  it("never undoes a choice the writer made while the read was on its way", async () => {
    const load = settingsStore.getState().loadStored();
    const choice = settingsStore.getState().setStyle("praise");
    pending[1].resolve(reply({ style: "praise" }));
    await choice;
    pending[0].resolve(reply({ style: "strict" }));
    await load;
    expect(settingsStore.getState().style).toBe("praise");
  });

  it("reads again next time after a failed read", async () => {
    const load = settingsStore.getState().loadStored();
    pending[0].reject(new Error("网络请求失败"));
    await load;
    expect(settingsStore.getState().style).toBe("gentle");
    void settingsStore.getState().loadStored();
    expect(pending.map((call) => call.action)).toEqual(["settings.get", "settings.get"]);
  });
});
