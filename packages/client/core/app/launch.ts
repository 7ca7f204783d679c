import { mergePluginDictionaries, runInit } from "../plugins/lifecycle";

// Runs once when the application starts.
export function onLaunch(): void {
  mergePluginDictionaries();
  runInit().catch((error: unknown) => console.error("[app] runInit failed", error));
}
