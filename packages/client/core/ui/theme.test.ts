type ChangeListener = (event: { matches: boolean }) => void;

// A stand-in for the web view's colour-scheme query, which jsdom lacks.
function fakeSystemScheme(dark: boolean) {
  const listeners = new Set<ChangeListener>();
  const query = {
    matches: dark,
    addEventListener: (_type: string, listener: ChangeListener) => listeners.add(listener),
    removeEventListener: (_type: string, listener: ChangeListener) => listeners.delete(listener),
  };
  vi.stubGlobal("matchMedia", () => query);
  return {
    change(toDark: boolean) {
      query.matches = toDark;
      for (const listener of listeners) listener({ matches: toDark });
    },
    listeners,
  };
}

// The store decides its start value when its module loads.
async function loadTheme() {
  vi.resetModules();
  return import("./theme");
}

describe("theme store", () => {
  afterEach(() => vi.unstubAllGlobals());

  it.each([
    ["stored dark, system light", '{"data":"dark"}', false, "dark"],
    ["stored light, system dark", '{"data":"light"}', true, "light"],
    ["nothing stored, system dark", null, true, "dark"],
    ["nothing stored, system light", null, false, "light"],
    ["something else stored, system dark", '{"data":"sepia"}', true, "dark"],
  ])("starts from %s as %s", async (_case, stored, systemDark, expected) => {
    if (stored) window.localStorage.setItem("theme", stored);
    fakeSystemScheme(systemDark);
    const { themeStore } = await loadTheme();
    expect(themeStore.getState().theme).toBe(expected);
  });

  it("starts light where the web view cannot tell the system scheme", async () => {
    vi.stubGlobal("matchMedia", undefined);
    const { themeStore, subscribeSystemTheme } = await loadTheme();
    expect(themeStore.getState().theme).toBe("light");
    expect(() => subscribeSystemTheme()()).not.toThrow();
  });

  it("stores a manual choice under theme", async () => {
    fakeSystemScheme(false);
    const { themeStore } = await loadTheme();
    themeStore.getState().setTheme("dark");
    expect(themeStore.getState().theme).toBe("dark");
    expect(window.localStorage.getItem("theme")).toBe('{"data":"dark"}');
  });

  it("follows the system scheme until a theme is picked by hand", async () => {
    const system = fakeSystemScheme(false);
    const { themeStore, subscribeSystemTheme } = await loadTheme();
    const stop = subscribeSystemTheme();
    system.change(true);
    expect(themeStore.getState().theme).toBe("dark");

    themeStore.getState().setTheme("dark");
    system.change(false);
    expect(themeStore.getState().theme).toBe("dark");

    stop();
    expect(system.listeners.size).toBe(0);
  });
});
