import { mergePluginI18n, t } from "../i18n/t";
import { getPlugins } from "./registry";

// One plugin after another; a failing one is logged and the next still runs.
export async function runInit(): Promise<void> {
  for (const plugin of getPlugins()) {
    const onInit = plugin.app?.onInit;
    if (!onInit) continue;
    try {
      await onInit();
    } catch (error) {
      console.error(`[plugin] onInit failed (${plugin.id}):`, error);
    }
  }
}

export function mergePluginDictionaries(): void {
  mergePluginI18n(getPlugins());
}

export function getSettingsPageLabel(): string {
  for (const plugin of getPlugins()) {
    const label = plugin.settingsPageLabel;
    const text = typeof label === "function" ? label() : label;
    if (text) return text;
  }
  return t("settings.advanced");
}
