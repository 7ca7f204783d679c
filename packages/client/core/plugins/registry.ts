import { desktopPlugin } from "../desktop/plugin";
import { settingsPlugin } from "../settings/plugin";
import type { Plugin } from "./types";

// Fixed when the page starts; the order decides every "first" and every chain.
const plugins: readonly Plugin[] = [settingsPlugin, desktopPlugin];

export function getPlugins(): readonly Plugin[] {
  return plugins;
}
