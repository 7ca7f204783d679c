import { desktopPlugin } from "../desktop/plugin";
import type { Plugin } from "../plugins/types";
import { settingsPlugin } from "../settings/plugin";

// The plugin table, installed by the entry; the order decides every "first" and every chain.
export const plugins: readonly Plugin[] = [settingsPlugin, desktopPlugin];
