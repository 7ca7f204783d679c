import { getSettingsLauncher } from "../plugins/hostHooks";
import { navigateTo } from "../router/router";

export const SETTINGS_SHORTCUT = "Ctrl+,";

// Opens the settings: the launcher a plugin registered (the desktop's dialog),
// else the settings page.
export function launchSettings(): void {
  const launcher = getSettingsLauncher();
  if (launcher) launcher();
  else navigateTo("/pages/settings/index").catch(() => {});
}
