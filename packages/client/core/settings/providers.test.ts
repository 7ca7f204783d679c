import {
  CUSTOM_PROVIDER,
  DEEPSEEK_BASE_URL,
  OPENAI_BASE_URL,
  PROVIDERS,
  findProviderForModel,
  getProvider,
  pickProvider,
} from "./providers";
import { localize } from "../i18n/t";

describe("findProviderForModel", () => {
  it.each([
    ["deepseek-flash", "deepseek"],
    ["  deepseek-v4-pro  ", "deepseek"],
    // Exact matches win over prefixes, in table order.
    ["openai/gpt-5.2", "openrouter"],
    ["llama3.2:3b", "ollama"],
    ["moonshotai/kimi-k2-instruct", "groq"],
    ["llama-4-scout", "groq"],
    ["o3-mini", "openai"],
    ["O4-MINI", "openai"],
    ["gpt-4o", "openai"],
    ["Claude-3-Opus", "anthropic"],
    ["moonshot-v1-8k", "kimi"],
    ["deepseek-chat", "deepseek"],
    ["grok-2", "xai"],
    ["MiniMax-M1", "minimax"],
    ["glm-4-air", "glm"],
    ["qwen-max", "qwen"],
    ["mistral-tiny", "mistral"],
    ["gemini-1.5-pro", "gemini"],
    ["Qwen/Qwen2-7B", "qwen"],
    ["Qwen/Qwen3-235B-A22B-Instruct-2507", "siliconflow"],
    // Compared case-sensitively for exact matches: no list holds this spelling.
    ["Deepseek-Flash", "deepseek"],
  ])("%s belongs to %s", (model, provider) => {
    expect(findProviderForModel(model)?.id).toBe(provider);
  });

  it.each([[""], ["   "], ["my-own-model"], ["doubao-pro-4k"], ["ai/gpt-like"]])(
    "%j belongs to no provider",
    (model) => {
      expect(findProviderForModel(model)).toBeUndefined();
    },
  );
});

describe("the provider table", () => {
  it("gives every provider an id of its own", () => {
    const ids = PROVIDERS.map((provider) => provider.id);
    expect(ids.filter((id, index) => ids.indexOf(id) !== index)).toEqual([]);
    expect(ids).not.toContain(CUSTOM_PROVIDER);
  });

  it.each(PROVIDERS.map((provider) => [provider.id, provider.label]))(
    "%s has a name in both languages",
    (_id, label) => {
      // A brand name alone serves both; otherwise each language has its own text, not a fallback.
      const names = typeof label === "string" ? [label] : [label?.zh, label?.en];
      for (const name of names) expect(name?.trim()).toBeTruthy();
    },
  );

  it.each(PROVIDERS.map((provider) => [provider.id, provider.baseUrl]))(
    "%s has a base address that takes /chat/completions",
    (_id, baseUrl) => {
      const address = new URL(`${baseUrl}/chat/completions`);
      expect(["https:", "http:"]).toContain(address.protocol);
      expect(baseUrl.endsWith("/")).toBe(false);
      expect(address.pathname.endsWith("/chat/completions")).toBe(true);
      expect(address.pathname).not.toContain("//");
    },
  );

  // Brand names may be Chinese, but an English label carries no full-width
  // punctuation: "Ollama（本地）" reads "Ollama (local)".
  it.each(PROVIDERS.map((provider) => [provider.id, provider.label]))(
    "%s is labelled in English with Latin punctuation",
    (_id, label) => {
      expect(localize(label, "en")).not.toMatch(/[\u3000-\u303f\uff00-\uffef]/);
    },
  );

  it("runs the local services on loopback and the hosted ones over TLS", () => {
    expect(getProvider("ollama")?.baseUrl).toBe("http://127.0.0.1:11434/v1");
    expect(getProvider("vllm")?.baseUrl).toBe("http://127.0.0.1:8000/v1");
    for (const provider of PROVIDERS.filter((entry) => !["ollama", "vllm"].includes(entry.id))) {
      expect(provider.baseUrl.startsWith("https://")).toBe(true);
    }
  });
});

describe("pickProvider", () => {
  const groq = getProvider("groq")!.baseUrl;
  const openrouter = getProvider("openrouter")!.baseUrl;
  const vllm = getProvider("vllm")!.baseUrl;

  it.each([
    [
      "another provider's model gives way to the picked one's first",
      { model: "claude-sonnet-4-6", apiBaseUrl: DEEPSEEK_BASE_URL },
      "groq",
      false,
      { model: "llama-3.3-70b-versatile", apiBaseUrl: groq },
    ],
    [
      "a model of the picked provider stays",
      { model: "openai/gpt-5.2", apiBaseUrl: DEEPSEEK_BASE_URL },
      "openrouter",
      false,
      { model: "openai/gpt-5.2", apiBaseUrl: openrouter },
    ],
    [
      "a provider without models keeps the model",
      { model: "deepseek-flash", apiBaseUrl: DEEPSEEK_BASE_URL },
      "vllm",
      false,
      { model: "deepseek-flash", apiBaseUrl: vllm },
    ],
    [
      "a typed base address is never replaced",
      { model: "claude-sonnet-4-6", apiBaseUrl: "http://gateway.local/v1" },
      "groq",
      true,
      { model: "llama-3.3-70b-versatile", apiBaseUrl: "http://gateway.local/v1" },
    ],
    [
      "custom keeps the model and takes OpenAI's address",
      { model: "my-model", apiBaseUrl: DEEPSEEK_BASE_URL },
      CUSTOM_PROVIDER,
      false,
      { model: "my-model", apiBaseUrl: OPENAI_BASE_URL },
    ],
    [
      "custom with a typed address changes nothing",
      { model: "my-model", apiBaseUrl: "http://10.0.0.2/v1" },
      CUSTOM_PROVIDER,
      true,
      { model: "my-model", apiBaseUrl: "http://10.0.0.2/v1" },
    ],
  ])("%s", (_case, current, providerId, typed, expected) => {
    expect(pickProvider(current, providerId, typed)).toEqual(expected);
  });
});
