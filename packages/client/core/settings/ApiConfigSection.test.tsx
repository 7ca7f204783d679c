import { act, fireEvent, render, screen, within } from "@testing-library/react";
import type { Settings } from "./settingsApi";

const calls: { action: string; payload: Partial<Settings> }[] = [];
let stored: Settings;
// When set, settings.get waits until the test answers it.
let heldLoad: (() => void) | undefined;
let holdLoad = false;

const masked = () => ({ ...stored, apiKey: stored.apiKey ? `sk-…${stored.apiKey.slice(-4)}` : "" });

vi.mock("../rpc/rpc", () => ({
  rpc: async (action: string, payload: Partial<Settings> = {}) => {
    calls.push({ action, payload });
    if (action === "settings.update") stored = { ...stored, ...payload };
    if (action === "settings.get" && holdLoad) {
      return new Promise((resolve) => {
        heldLoad = () => resolve(masked());
      });
    }
    return masked();
  },
}));

const { ApiConfigSection } = await import("./ApiConfigSection");
const { DesktopSettingsDialog } = await import("./DesktopSettingsDialog");
const { settingsPlugin } = await import("./plugin");
const { installPlugins } = await import("../plugins/registry");
const dialog = await import("./settingsDialogStore");
const { settingsStore } = await import("./settingsStore");
const { setLanguage } = await import("../i18n/language");

beforeEach(() => {
  setLanguage("zh");
  holdLoad = false;
  heldLoad = undefined;
});

const settings = (changes: Partial<Settings>): Settings => ({
  apiKey: "",
  apiBaseUrl: "https://api.deepseek.com",
  model: "deepseek-flash",
  style: "gentle",
  showThinking: true,
  dataDir: "/data",
  authorName: "",
  ...changes,
});

async function mount(changes: Partial<Settings>) {
  stored = settings(changes);
  calls.length = 0;
  render(<ApiConfigSection />);
  await act(async () => {});
}

const selects = () => screen.getAllByRole("combobox");
const inputs = () => Array.from(document.querySelectorAll("input"));
const keyField = () => document.querySelector<HTMLInputElement>('input[type="password"]')!;
const baseField = () => inputs()[inputs().length - 1];

function choose(select: HTMLElement, label: string) {
  fireEvent.click(select);
  fireEvent.click(within(screen.getByRole("listbox")).getByText(label));
}

const saveButton = () => screen.getByText("保存设置");

async function save() {
  await act(async () => {
    fireEvent.click(screen.getByText("保存设置"));
  });
  return calls.filter((call) => call.action === "settings.update").at(-1)?.payload;
}

describe("ApiConfigSection", () => {
  it("lists the manual entry, the provider's models and the stored model last", async () => {
    await mount({ model: "deepseek-chat" });
    expect(selects()[0]).toHaveTextContent("DeepSeek");
    fireEvent.click(selects()[1]);
    const options = within(screen.getByRole("listbox"))
      .getAllByRole("option")
      .map((option) => option.firstChild?.textContent);
    expect(options).toEqual(["手动输入模型 ID…", "deepseek-v4-pro", "deepseek-flash", "deepseek-chat"]);
  });

  it("shows a free field for a model of no known provider", async () => {
    await mount({ model: "my-own-model" });
    expect(selects()[0]).toHaveTextContent("自定义（OpenAI 兼容）");
    expect(selects()).toHaveLength(1);
    expect(inputs()[0]).toHaveValue("my-own-model");
  });

  it("sends no key unless it was typed, and the whole field once it was", async () => {
    await mount({ apiKey: "sk-stored-abcd" });
    expect(keyField()).toHaveValue("sk-…abcd");
    expect(await save()).toEqual({ apiBaseUrl: "https://api.deepseek.com", model: "deepseek-flash" });

    fireEvent.change(keyField(), { target: { value: "sk-new-key-9876" } });
    expect(await save()).toEqual({
      apiBaseUrl: "https://api.deepseek.com",
      model: "deepseek-flash",
      apiKey: "sk-new-key-9876",
    });
    expect(keyField()).toHaveValue("sk-…9876");
    expect(screen.getByText("已保存")).toBeInTheDocument();
  });

  it("picks a provider's first model and address until the writer types an address", async () => {
    await mount({ model: "claude-sonnet-4-6" });
    choose(selects()[0], "Groq");
    expect(selects()[1]).toHaveTextContent("llama-3.3-70b-versatile");
    expect(baseField()).toHaveValue("https://api.groq.com/openai/v1");

    fireEvent.change(baseField(), { target: { value: "http://gateway.local/v1" } });
    choose(selects()[0], "vLLM / LM Studio（本地）");
    expect(baseField()).toHaveValue("http://gateway.local/v1");
    // vLLM lists no models: the model becomes free text and keeps its value.
    expect(inputs()[0]).toHaveValue("llama-3.3-70b-versatile");
  });

  it("switches the model to free text through the manual entry", async () => {
    await mount({});
    choose(selects()[1], "手动输入模型 ID…");
    expect(inputs()[0]).toHaveValue("deepseek-flash");
    fireEvent.change(inputs()[0], { target: { value: "deepseek-reasoner" } });
    expect((await save())?.model).toBe("deepseek-reasoner");
  });

  it("keeps Save disabled until the settings arrive, and their late arrival keeps what was typed", async () => {
    holdLoad = true;
    stored = settings({
      model: "deepseek-v4-pro",
      apiBaseUrl: "https://stored.example/v1",
      apiKey: "sk-old-1111",
    });
    calls.length = 0;
    render(<ApiConfigSection />);
    expect(saveButton()).toHaveAttribute("aria-disabled", "true");
    fireEvent.click(saveButton());
    expect(calls.filter((call) => call.action === "settings.update")).toEqual([]);

    fireEvent.change(keyField(), { target: { value: "sk-typed-2222" } });
    fireEvent.change(baseField(), { target: { value: "http://typed.example/v1" } });
    await act(async () => heldLoad?.());

    expect(keyField()).toHaveValue("sk-typed-2222");
    expect(baseField()).toHaveValue("http://typed.example/v1");
    expect(selects()[1]).toHaveTextContent("deepseek-v4-pro");
    expect(saveButton()).not.toHaveAttribute("aria-disabled");
    expect(await save()).toEqual({
      apiBaseUrl: "http://typed.example/v1",
      model: "deepseek-v4-pro",
      apiKey: "sk-typed-2222",
    });
  });

  it("sends the key, model and address without the spaces and line breaks a paste brings", async () => {
    await mount({ model: "my-own-model" });
    fireEvent.change(inputs()[0], { target: { value: "  my-model\t" } });
    fireEvent.change(keyField(), { target: { value: " sk-pasted-3333\n" } });
    fireEvent.change(baseField(), { target: { value: " http://127.0.0.1:11434/v1 " } });
    expect(await save()).toEqual({
      apiBaseUrl: "http://127.0.0.1:11434/v1",
      model: "my-model",
      apiKey: "sk-pasted-3333",
    });
  });
});

describe("the settings dialog", () => {
  beforeEach(() => {
    installPlugins([settingsPlugin]);
    settingsStore.setState({ style: "gentle", showThinking: true, stored: "idle" });
  });

  async function openDialog(changes: Partial<Settings> = {}) {
    stored = settings(changes);
    calls.length = 0;
    render(<DesktopSettingsDialog />);
    await act(async () => dialog.openSettingsDialog());
    await act(async () => {});
  }

  it("closes at once on Escape when nothing was typed", async () => {
    await openDialog();
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(dialog.settingsDialogStore.getState().open).toBe(false);
  });

  it("asks before dropping typed AI settings: keep editing keeps them, closing drops them", async () => {
    await openDialog();
    fireEvent.change(keyField(), { target: { value: "sk-unsaved-4444" } });
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(dialog.settingsDialogStore.getState().open).toBe(true);
    const question = screen.getByRole("dialog", { name: "AI 设置尚未保存" });

    fireEvent.click(within(question).getByText("继续编辑"));
    expect(screen.queryByRole("dialog", { name: "AI 设置尚未保存" })).toBeNull();
    expect(keyField()).toHaveValue("sk-unsaved-4444");

    act(() => dialog.requestCloseSettingsDialog());
    fireEvent.click(
      within(screen.getByRole("dialog", { name: "AI 设置尚未保存" })).getByText("不保存，关闭"),
    );
    expect(dialog.settingsDialogStore.getState().open).toBe(false);
    expect(calls.filter((call) => call.action === "settings.update")).toEqual([]);
  });

  it("closes without asking once the typed settings are saved", async () => {
    await openDialog();
    fireEvent.change(keyField(), { target: { value: "sk-saved-5555" } });
    await save();
    act(() => dialog.requestCloseSettingsDialog());
    expect(dialog.settingsDialogStore.getState().open).toBe(false);
  });

  it("shows the stored review style and thinking choice, and sends a new choice alone", async () => {
    await openDialog({ style: "strict", showThinking: false });
    const style = screen.getByRole("radiogroup", { name: "审阅风格" });
    expect(within(style).getByRole("radio", { name: "严厉" })).toBeChecked();
    const thinking = screen.getByRole("radiogroup", { name: "显示思考过程（CoT）" });
    expect(within(thinking).getByRole("radio", { name: "隐藏" })).toBeChecked();

    await act(async () => fireEvent.click(within(style).getByRole("radio", { name: "鼓励" })));
    await act(async () => fireEvent.click(within(thinking).getByRole("radio", { name: "显示" })));
    expect(calls.filter((call) => call.action === "settings.update").map((call) => call.payload)).toEqual([
      { style: "praise" },
      { showThinking: true },
    ]);
    expect(within(style).getByRole("radio", { name: "鼓励" })).toBeChecked();
  });
});
