import { createParser, type EventSourceMessage } from "eventsource-parser";
import { t } from "../../core/i18n/t";
import { buildHeaders, notifyResponse, rpc } from "../../core/rpc/rpc";

export type ChatRole = "user" | "assistant";

export interface ChatMessage {
  role: ChatRole;
  content: string;
}

export type ReviewType = "fulltext" | "attachment" | "chapter" | "paragraph" | "casual";

export interface AiChatRequest {
  docId: string;
  convId: string;
  turnId: string;
  answerId?: string;
  messages: ChatMessage[];
  reviewType: ReviewType;
  reviewFocus?: unknown;
}

export interface AiStreamCallbacks {
  onThinking?: (thinking: string) => void;
  onContent?: (content: string) => void;
  // `errCode` when the server named the failure (an answer that never started).
  onError?: (message: string, errCode?: string) => void;
}

export interface AiStreamResult {
  content: string;
  thinking: string;
}

const NOTHING: AiStreamResult = { content: "", thinking: "" };

function requestBody(request: AiChatRequest): string {
  const { answerId, reviewFocus, ...always } = request;
  return JSON.stringify({
    ...always,
    ...(answerId ? { answerId } : {}),
    ...(reviewFocus !== undefined && reviewFocus !== null ? { reviewFocus } : {}),
  });
}

function asObject(value: unknown): Record<string, unknown> | undefined {
  return typeof value === "object" && value !== null && !Array.isArray(value)
    ? (value as Record<string, unknown>)
    : undefined;
}

// One parsed event's data: what it adds, and whether the stream ends there.
interface EventData {
  thinking?: string;
  content?: string;
  error?: string;
  done?: boolean;
}

export function readEventData(data: string): EventData | undefined {
  const trimmed = data.trim();
  if (trimmed === "[DONE]") return { done: true };
  let parsed: unknown;
  try {
    parsed = JSON.parse(trimmed);
  } catch {
    return undefined;
  }
  const object = asObject(parsed);
  if (!object) return undefined;
  const text = (value: unknown) => (typeof value === "string" ? value : undefined);
  return {
    thinking: text(object.thinking),
    content: text(object.content),
    error: object.error === undefined || object.error === null ? undefined : String(object.error),
  };
}

async function readStream(
  body: ReadableStream<Uint8Array>,
  callbacks: AiStreamCallbacks,
  signal: AbortSignal | undefined,
): Promise<AiStreamResult> {
  const received = { content: "", thinking: "" };
  const reader = body.getReader();
  const decoder = new TextDecoder("utf-8");
  let finished = false;

  const onEvent = (event: EventSourceMessage) => {
    if (finished) return;
    const data = readEventData(event.data);
    if (!data) return;
    if (data.done) {
      finished = true;
      return;
    }
    if (data.thinking) {
      received.thinking += data.thinking;
      callbacks.onThinking?.(received.thinking);
    }
    if (data.content) {
      received.content += data.content;
      callbacks.onContent?.(received.content);
    }
    if (data.error !== undefined) {
      finished = true;
      callbacks.onError?.(data.error);
    }
  };
  const parser = createParser({ onEvent });

  try {
    while (!finished) {
      const { done, value } = await reader.read();
      if (done) {
        // A stream closed by the server may still hold a last event without its blank line.
        parser.feed(decoder.decode() + "\n\n");
        break;
      }
      parser.feed(decoder.decode(value, { stream: true }));
    }
  } catch {
    if (!signal?.aborted) callbacks.onError?.(t("error.network"));
    return received;
  }
  // "[DONE]" or an error: the rest of the body is not wanted.
  reader.cancel().catch(() => {});
  return received;
}

async function attempt(
  request: AiChatRequest,
  callbacks: AiStreamCallbacks,
  signal: AbortSignal | undefined,
  isRetry: boolean,
): Promise<AiStreamResult> {
  let response: Response;
  try {
    const headers = await buildHeaders();
    response = await fetch(new URL("/api/ai.chat", window.location.href), {
      method: "POST",
      headers,
      body: requestBody(request),
      credentials: "include",
      signal,
    });
  } catch {
    if (!signal?.aborted) callbacks.onError?.(t("error.network"));
    return NOTHING;
  }

  const contentType = response.headers.get("Content-Type") ?? "";
  if (contentType.includes("application/json")) {
    let envelope: Record<string, unknown> | undefined;
    try {
      envelope = asObject(await response.json());
    } catch {
      envelope = undefined;
    }
    if (envelope?.success === false) {
      const error = typeof envelope.error === "string" ? envelope.error : undefined;
      const verdict = await notifyResponse({
        action: "ai.chat",
        success: false,
        error,
        errCode: envelope.errCode,
      });
      if (verdict.handled) {
        if (verdict.retry && !isRetry) return attempt(request, callbacks, signal, true);
        return NOTHING;
      }
      const errCode = typeof envelope.errCode === "string" ? envelope.errCode : undefined;
      callbacks.onError?.(error || t("error.requestFailed"), errCode);
      return NOTHING;
    }
    if (!envelope && !response.ok) {
      callbacks.onError?.(`${t("error.requestFailed")} (${response.status})`);
    }
    return NOTHING;
  }
  if (!response.ok) {
    callbacks.onError?.(`${t("error.requestFailed")} (${response.status})`);
    return NOTHING;
  }
  if (!response.body) {
    callbacks.onError?.(t("error.readStream"));
    return NOTHING;
  }
  return readStream(response.body, callbacks, signal);
}

// The streamed "ai.chat": reports the thinking and the answer as they grow and
// resolves with the texts received. A cancellation through `signal` reports
// nothing; every other failure reaches `onError` with a message ready to show.
export function streamAiResponse(
  request: AiChatRequest,
  callbacks: AiStreamCallbacks,
  signal?: AbortSignal,
): Promise<AiStreamResult> {
  return attempt(request, callbacks, signal, false);
}

// Tells the server to stop a running answer; what arrived is stored there.
export function cancelAiResponse(docId: string, convId: string, turnId: string): Promise<void> {
  return rpc("ai.cancel", { docId, convId, turnId }).then(
    () => {},
    () => {},
  );
}

// Rejects, with the message and code "ai.chat" would answer with, when the
// settings name no usable service; asks the service nothing.
export function checkAiConfig(): Promise<void> {
  return rpc("ai.checkConfig").then(() => {});
}
