import { act, fireEvent, render, screen, within } from "@testing-library/react";
import type { Settings } from "./settingsApi";

const calls: { action: string; payload: Partial<Settings> }[] = [];
let stored: Settings;

vi.mock("../rpc/rpc", () => ({
  rpc: async (action: string, payload: Partial<Settings> = {}) => {
    calls.push({ action, payload });
    if (action === "settings.update") stored = { ...stored, ...payload };
    return { ...stored, apiKey: stored.apiKey ? `sk-…${stored.apiKey.slice(-4)}` : "" };
  },
}));

const { ApiConfigSection } = await import("./ApiConfigSection");
const { setLanguage } = await import("../i18n/language");

beforeEach(() => setLanguage("zh"));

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
});
