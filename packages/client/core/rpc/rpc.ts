import { t } from "../i18n/t";
import { getPlugins } from "../plugins/registry";
import type { ResponseRecord } from "../plugins/types";

export const RPC_TIME_LIMIT_MS = 30_000;

// A reply a plugin has already dealt with; callers ignore it silently.
export class PluginHandledError extends Error {
  constructor() {
    super("__plugin_handled__");
    this.name = "PluginHandled";
  }
}

export function isPluginHandled(error: unknown): boolean {
  return error instanceof Error && error.name === "PluginHandled";
}

// A failure the server answered itself, with its `errCode` when it gave one,
// so a caller can tell faults the writer must act on from ones worth a retry.
export class RpcError extends Error {
  readonly errCode: string | undefined;

  constructor(message: string, errCode?: string) {
    super(message);
    this.name = "RpcError";
    this.errCode = errCode;
  }
}

export function errCodeOf(error: unknown): string | undefined {
  return error instanceof RpcError ? error.errCode : undefined;
}

export interface HookVerdict {
  handled: boolean;
  retry: boolean;
}

export async function buildHeaders(): Promise<Record<string, string>> {
  const headers: Record<string, string> = { "Content-Type": "application/json" };
  for (const plugin of getPlugins()) {
    const getHeaders = plugin.request?.getHeaders;
    if (getHeaders) Object.assign(headers, await getHeaders());
  }
  return headers;
}

export async function notifyResponse(record: ResponseRecord): Promise<HookVerdict> {
  for (const plugin of getPlugins()) {
    const onResponse = plugin.request?.onResponse;
    if (!onResponse) continue;
    const answer: unknown = await onResponse(record);
    if (typeof answer === "object" && answer !== null) {
      return { handled: true, retry: Boolean((answer as { retry?: unknown }).retry) };
    }
    if (answer === true) return { handled: true, retry: false };
  }
  return { handled: false, retry: false };
}

interface Reply {
  status: number;
  body: unknown;
}

function parseBody(status: number, text: string): unknown {
  if (status === 204 || text === "") return undefined;
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

function asObject(value: unknown): Record<string, unknown> | undefined {
  return typeof value === "object" && value !== null && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : undefined;
}

function nonEmptyText(value: unknown): string | undefined {
  return typeof value === "string" && value !== "" ? value : undefined;
}

async function send(action: string, payload: object, headers: Record<string, string>): Promise<Reply> {
  const controller = new AbortController();
  const timer = setTimeout(() => controller.abort(), RPC_TIME_LIMIT_MS);
  try {
    const response = await fetch(new URL(`/api/${action}`, window.location.href), {
      method: "POST",
      headers,
      body: JSON.stringify(payload),
      credentials: "include",
      signal: controller.signal,
    });
    const text = await response.text();
    return { status: response.status, body: parseBody(response.status, text) };
  } catch {
    // Refused, dropped, or aborted at the time limit.
    throw new Error(t("error.network"));
  } finally {
    clearTimeout(timer);
  }
}

async function call(action: string, payload: object, isRetry: boolean): Promise<unknown> {
  const headers = await buildHeaders();
  const { status, body } = await send(action, payload, headers);
  const envelope = asObject(body);
  if (status !== 200) throw new Error(nonEmptyText(envelope?.error) ?? t("error.server"));
  if (!envelope) throw new Error(t("error.server"));

  const success = envelope.success === true;
  const record: ResponseRecord = success
    ? { action, success, data: envelope.data }
    : { action, success, error: envelope.error as string | undefined, errCode: envelope.errCode };
  const verdict = await notifyResponse(record);
  if (verdict.handled) {
    // Headers are collected anew, so a hook can renew them before the retry.
    if (verdict.retry && !isRetry) return call(action, payload, true);
    throw new PluginHandledError();
  }
  if (!success) {
    const errCode = typeof envelope.errCode === "string" ? envelope.errCode : undefined;
    throw new RpcError(nonEmptyText(envelope.error) ?? t("error.server"), errCode);
  }
  return envelope.data;
}

// One call of the local server: resolves with the action's result, or rejects
// with a message ready to show.
export function rpc<T = unknown>(action: string, payload?: object): Promise<T> {
  return call(action, payload ?? {}, false) as Promise<T>;
}
