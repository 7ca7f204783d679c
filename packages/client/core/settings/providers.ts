import type { LocalizedText } from "../i18n/t";

// The AI services the settings offer, each with its OpenAI-compatible base
// address: the server posts to `{baseUrl}/chat/completions`.

export interface Provider {
  id: string;
  // Brand names stay as they are; what a label says besides is in both languages.
  label: LocalizedText;
  baseUrl: string;
  models: readonly string[];
}

// Option values that stand for "any other service" and "type the model by hand".
export const CUSTOM_PROVIDER = "__custom__";
export const MANUAL_MODEL = "__manual__";

// The table order is the order on screen and of the search for exact matches.
export const PROVIDERS: readonly Provider[] = [
  {
    id: "openai",
    label: "OpenAI",
    baseUrl: "https://api.openai.com/v1",
    models: ["gpt-5.2", "gpt-5.2-pro", "gpt-5.2-mini", "gpt-5.2-nano"],
  },
  {
    id: "anthropic",
    label: "Anthropic Claude",
    baseUrl: "https://api.anthropic.com/v1",
    models: ["claude-opus-4-8", "claude-opus-4-7", "claude-sonnet-4-6", "claude-haiku-4-5"],
  },
  {
    id: "gemini",
    label: "Google Gemini",
    baseUrl: "https://generativelanguage.googleapis.com/v1beta/openai",
    models: ["gemini-3.1-pro-preview", "gemini-3.1-flash-live-preview", "gemini-2.5-pro", "gemini-2.5-flash"],
  },
  {
    id: "deepseek",
    label: "DeepSeek",
    baseUrl: "https://api.deepseek.com",
    models: ["deepseek-v4-pro", "deepseek-flash"],
  },
  {
    id: "qwen",
    label: "通义千问 Qwen",
    baseUrl: "https://dashscope.aliyuncs.com/compatible-mode/v1",
    models: ["qwen3.8-max", "qwen3.7-plus", "qwen3.8-flash"],
  },
  {
    id: "kimi",
    label: "月之暗面 Kimi",
    baseUrl: "https://api.moonshot.cn/v1",
    models: ["kimi-k3", "kimi-k2.7-code", "kimi-k2.7-code-highspeed", "kimi-k2.6"],
  },
  {
    id: "glm",
    label: "智谱 GLM",
    baseUrl: "https://open.bigmodel.cn/api/paas/v4",
    models: ["glm-5.3", "glm-5.2", "glm-4.6"],
  },
  {
    id: "minimax",
    label: "MiniMax",
    baseUrl: "https://api.minimaxi.com/v1",
    models: ["MiniMax-M3.1-Flash-Preview", "MiniMax-M3", "MiniMax-M2.7", "MiniMax-M2.7-highspeed"],
  },
  {
    id: "xai",
    label: "xAI Grok",
    baseUrl: "https://api.x.ai/v1",
    models: ["grok-4.20-reasoning", "grok-4.20-non-reasoning", "grok-4-1-fast-reasoning", "grok-code-fast-1"],
  },
  {
    id: "mistral",
    label: "Mistral AI",
    baseUrl: "https://api.mistral.ai/v1",
    models: ["mistral-large-latest", "mistral-medium-latest", "mistral-small-latest"],
  },
  {
    id: "groq",
    label: "Groq",
    baseUrl: "https://api.groq.com/openai/v1",
    models: ["llama-3.3-70b-versatile", "openai/gpt-oss-120b", "moonshotai/kimi-k2-instruct"],
  },
  {
    id: "openrouter",
    label: "OpenRouter",
    baseUrl: "https://openrouter.ai/api/v1",
    models: [
      "anthropic/claude-sonnet-4.6",
      "openai/gpt-5.2",
      "google/gemini-3.1-pro-preview",
      "deepseek/deepseek-chat",
    ],
  },
  {
    id: "siliconflow",
    label: "硅基流动 SiliconFlow",
    baseUrl: "https://api.siliconflow.cn/v1",
    models: ["deepseek-ai/DeepSeek-V3", "Qwen/Qwen3-235B-A22B-Instruct-2507", "moonshotai/Kimi-K2-Instruct"],
  },
  {
    id: "volcengine",
    label: "火山方舟 豆包",
    baseUrl: "https://ark.cn-beijing.volces.com/api/v3",
    models: ["doubao-seed-1-6", "doubao-1-5-pro-32k"],
  },
  {
    id: "ollama",
    label: { zh: "Ollama（本地）", en: "Ollama (local)" },
    baseUrl: "http://127.0.0.1:11434/v1",
    models: ["qwen3:8b", "llama3.2:3b", "deepseek-r1:7b"],
  },
  {
    id: "vllm",
    label: { zh: "vLLM / LM Studio（本地）", en: "vLLM / LM Studio (local)" },
    baseUrl: "http://127.0.0.1:8000/v1",
    models: [],
  },
];

// Identifiers that stand in no list still find their maker by their start.
const MODEL_PREFIXES: readonly (readonly [string, string])[] = [
  ["claude", "anthropic"],
  ["gemini", "gemini"],
  ["deepseek", "deepseek"],
  ["qwen", "qwen"],
  ["kimi", "kimi"],
  ["moonshot", "kimi"],
  ["glm", "glm"],
  ["minimax", "minimax"],
  ["grok", "xai"],
  ["mistral", "mistral"],
  ["llama", "groq"],
  ["gpt", "openai"],
  ["o1", "openai"],
  ["o3", "openai"],
  ["o4", "openai"],
];

export function getProvider(id: string): Provider | undefined {
  return PROVIDERS.find((provider) => provider.id === id);
}

function provider(id: string): Provider {
  const found = getProvider(id);
  if (!found) throw new Error(`no provider ${id}`);
  return found;
}

export const DEEPSEEK_BASE_URL = provider("deepseek").baseUrl;
export const OPENAI_BASE_URL = provider("openai").baseUrl;

export function findProviderForModel(model: string): Provider | undefined {
  const id = model.trim();
  if (!id) return undefined;
  const exact = PROVIDERS.find((entry) => entry.models.includes(id));
  if (exact) return exact;
  const lower = id.toLowerCase();
  const row = MODEL_PREFIXES.find(([prefix]) => lower.startsWith(prefix));
  return row ? getProvider(row[1]) : undefined;
}

export interface ServiceChoice {
  model: string;
  apiBaseUrl: string;
}

// What picking a provider does to the model and base address. A base address
// the writer typed is theirs and is never overwritten.
export function pickProvider(
  current: ServiceChoice,
  providerId: string,
  baseUrlTyped: boolean,
): ServiceChoice {
  if (providerId === CUSTOM_PROVIDER) {
    return baseUrlTyped ? current : { ...current, apiBaseUrl: OPENAI_BASE_URL };
  }
  const picked = getProvider(providerId);
  if (!picked) return current;
  let { model, apiBaseUrl } = current;
  if (findProviderForModel(model)?.id !== picked.id && picked.models.length > 0) model = picked.models[0];
  if (!baseUrlTyped) apiBaseUrl = picked.baseUrl;
  return { model, apiBaseUrl };
}
