import { isDesktop } from "../desktop/bridge";
import { getDirectoryPicker } from "../plugins/hostHooks";

// The folder chooser of the desktop shell; nothing outside the shell or
// before the desktop plugin has registered it.
export async function pickDataDirectory(): Promise<string | undefined> {
  const picker = getDirectoryPicker();
  if (!isDesktop() || !picker) return undefined;
  return (await picker()) ?? undefined;
}
