// Start-up of the desktop integration. The shell bridge (window title, folder
// chooser, links and the menu's page events) joins here with the shell.
export async function initDesktopRuntime(): Promise<void> {
  document.body.classList.add("lectorin-desktop");
}
