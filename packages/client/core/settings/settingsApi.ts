import { rpc } from "../rpc/rpc";
import { DEEPSEEK_BASE_URL } from "./providers";

export type ReviewStyle = "gentle" | "strict" | "praise";

// The settings record as the local server keeps it. `apiKey` only ever comes
// back masked; sending the masked form back keeps the stored key.
export interface Settings {
  apiKey: string;
  apiBaseUrl: string;
  model: string;
  style: string;
  showThinking: boolean;
  // The data directory from the next start on; `dataDirInUse` is the one
  // this run of the server uses (they differ after a change until a restart).
  dataDir: string;
  dataDirInUse?: string;
  // The writer's name, written into exported Word and EPUB files.
  authorName: string;
}

export const DEFAULT_SETTINGS: Settings = {
  apiKey: "",
  apiBaseUrl: DEEPSEEK_BASE_URL,
  model: "deepseek-flash",
  style: "gentle",
  showThinking: true,
  dataDir: "",
  authorName: "",
};

export function getSettings(): Promise<Settings> {
  return rpc<Settings>("settings.get");
}

export function updateSettings(changes: Partial<Settings>): Promise<Settings> {
  return rpc<Settings>("settings.update", changes);
}

// What the service answered to the smallest chat request.
export interface ConnectionCheck {
  model: string;
  elapsedMs: number;
}

// Both ask the service named by `fields` (the dialog's values, saved or not;
// no key or the masked one stands for the stored key) and fail with the
// errCode an AI review would fail with.
export function testConnection(fields: Partial<Settings>): Promise<ConnectionCheck> {
  return rpc<ConnectionCheck>("ai.testConnection", fields);
}

export async function listModels(fields: Partial<Settings>): Promise<string[]> {
  return (await rpc<{ models: string[] }>("ai.listModels", fields)).models;
}
