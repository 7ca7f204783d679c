import { act, fireEvent, render, screen, within } from "@testing-library/react";
import type { Settings } from "./settingsApi";

const { RpcError } = await import("../rpc/rpc");

const calls: { action: string; payload: Partial<Settings> }[] = [];
let stored: Settings;
// The next reply of ai.testConnection / ai.listModels, held until the test settles it.
let settle: { resolve: (value: unknown) => void; reject: (error: unknown) => void } | undefined;

vi.mock("../rpc/rpc", async (importOriginal) => ({
  ...(await importOriginal<typeof import("../rpc/rpc")>()),
  rpc: (action: string, payload: Partial<Settings> = {}) => {
    calls.push({ action, payload });
    if (action === "settings.get") return Promise.resolve({ ...stored, apiKey: "sk-…abcd" });
    return new Promise((resolve, reject) => {
      settle = { resolve, reject };
    });
  },
}));

const { ApiConfigSection } = await import("./ApiConfigSection");
const { DEFAULT_SETTINGS } = await import("./settingsApi");
const { setLanguage } = await import("../i18n/language");

const settings = (changes: Partial<Settings>): Settings => ({
  ...DEFAULT_SETTINGS,
  apiKey: "sk-stored-abcd",
  ...changes,
});

async function mount(changes: Partial<Settings> = {}) {
  stored = settings(changes);
  calls.length = 0;
  settle = undefined;
  render(<ApiConfigSection />);
  await act(async () => {});
}

const button = (name: string) => screen.getByRole("button", { name });
const result = () => document.querySelector(".settings-probe-result")!;
const probes = () => calls.filter((call) => call.action.startsWith("ai."));
const inputs = () => Array.from(document.querySelectorAll("input"));
const baseField = () => inputs()[inputs().length - 1];

async function answer(value: unknown) {
  await act(async () => settle?.resolve(value));
}
async function fail(message: string, errCode: string) {
  await act(async () => settle?.reject(new RpcError(message, errCode)));
}

function modelOptions() {
  fireEvent.click(screen.getAllByRole("combobox")[1]);
  const options = within(screen.getByRole("listbox"))
    .getAllByRole("option")
    .map((option) => option.firstChild?.textContent);
  fireEvent.keyDown(screen.getByRole("listbox"), { key: "Escape" });
  return options;
}

beforeEach(() => setLanguage("zh"));

describe("test connection", () => {
  it("asks once with the typed values, waits busy, then says it works", async () => {
    await mount();
    fireEvent.change(baseField(), { target: { value: " http://127.0.0.1:11434/v1 " } });
    fireEvent.click(button("测试连接"));
    const busy = button("正在测试…");
    expect(busy).toHaveAttribute("aria-busy", "true");
    expect(button("加载模型列表")).toHaveAttribute("aria-disabled", "true");
    fireEvent.click(busy);
    // Trimmed, and no key: the stored one is used.
    expect(probes()).toEqual([
      {
        action: "ai.testConnection",
        payload: { apiBaseUrl: "http://127.0.0.1:11434/v1", model: "deepseek-flash" },
      },
    ]);

    await answer({ model: "deepseek-flash", elapsedMs: 420 });
    expect(result()).toHaveAttribute("role", "status");
    expect(result()).toHaveTextContent("连接正常：deepseek-flash 已回应（420 毫秒）");
    expect(result()).toHaveClass("is-ok");
    expect(button("测试连接")).not.toHaveAttribute("aria-disabled");
  });

  it("says what failed, with the server's message, until a field changes", async () => {
    await mount();
    fireEvent.change(document.querySelector('input[type="password"]')!, { target: { value: "sk-wrong-1 " } });
    fireEvent.click(button("测试连接"));
    expect(probes()[0].payload.apiKey).toBe("sk-wrong-1");
    await fail(
      "AI 服务拒绝了请求（401）：Incorrect API key provided。请在设置中检查 API Key",
      "AI_UNAUTHORIZED",
    );
    expect(result()).toHaveTextContent("连接失败：AI 服务拒绝了请求（401）");
    expect(result()).toHaveClass("is-failed");

    fireEvent.change(document.querySelector('input[type="password"]')!, { target: { value: "sk-right-2" } });
    expect(result()).toHaveTextContent("");
  });

  it("speaks English in English", async () => {
    setLanguage("en");
    await mount();
    fireEvent.click(button("Test connection"));
    await answer({ model: "deepseek-flash", elapsedMs: 1250 });
    expect(result()).toHaveTextContent("It works: deepseek-flash answered (1.3 s)");
  });
});

describe("load models", () => {
  it("fills the model list from the service, and keeps a manual entry", async () => {
    await mount();
    fireEvent.click(button("加载模型列表"));
    expect(button("正在加载…")).toHaveAttribute("aria-busy", "true");
    expect(probes()[0].action).toBe("ai.listModels");
    await answer({ models: ["deepseek-chat", "deepseek-reasoner"] });
    expect(result()).toHaveTextContent("已从服务加载 2 个模型");
    // The stored model stays offered although the service did not list it.
    expect(modelOptions()).toEqual([
      "手动输入模型 ID…",
      "deepseek-chat",
      "deepseek-reasoner",
      "deepseek-flash",
    ]);
    expect(screen.getByText("列表来自服务本身；选“手动输入模型 ID”可填任意名称")).toBeInTheDocument();
  });

  it("falls back to the preset list, saying why, when the service has no list", async () => {
    await mount();
    fireEvent.click(button("加载模型列表"));
    await answer({ models: ["deepseek-chat"] });
    fireEvent.click(button("加载模型列表"));
    await fail("这个 API 地址上没有 AI 接口（404）：Not Found。请检查 API 地址", "AI_NOT_FOUND");
    expect(result()).toHaveTextContent(
      "无法加载模型列表：这个 API 地址上没有 AI 接口（404）：Not Found。请检查 API 地址。列表中仍是内置的常见模型",
    );
    expect(modelOptions()).toEqual(["手动输入模型 ID…", "deepseek-v4-pro", "deepseek-flash"]);
  });

  it("leaves a free model field when there is no preset list either", async () => {
    await mount({ model: "my-own-model", apiBaseUrl: "http://10.0.0.2/v1" });
    fireEvent.click(button("加载模型列表"));
    await answer({ models: [] });
    expect(result()).toHaveTextContent("无法加载模型列表：服务给出的模型列表是空的。请手动填写模型 ID");
    expect(inputs()[0]).toHaveValue("my-own-model");

    fireEvent.click(button("加载模型列表"));
    await answer({ models: ["served-model"] });
    expect(modelOptions()).toEqual(["手动输入模型 ID…", "served-model", "my-own-model"]);
    // Another address: its list is not known.
    fireEvent.change(baseField(), { target: { value: "http://10.0.0.3/v1" } });
    expect(inputs()[0]).toHaveValue("my-own-model");
  });
});
