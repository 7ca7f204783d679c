import { registerSettingsLauncher } from "../plugins/hostHooks";
import { openSettingsDialog } from "../settings/settingsDialogStore";

// Start-up of the desktop integration. The shell bridge (window title, folder
// chooser, links and the menu's page events) joins here with the shell.
export async function initDesktopRuntime(): Promise<void> {
  document.body.classList.add("lectorin-desktop");
  // From now on the gear of the page frame opens the settings dialog.
  registerSettingsLauncher(openSettingsDialog);
}
