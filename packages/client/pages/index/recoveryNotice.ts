import { t } from "../../core/i18n/t";
import { formatDateTime } from "../../core/ui/format";
import { showErrorToast } from "../../core/ui/toast";
import { loadSystemStatus } from "./systemStatus";

// Long enough to read a path or two.
export const RECOVERY_TOAST_MS = 15_000;

// Each server run's recovery has its own time; the page is reloaded within a
// run, so what was shown is remembered for the session of the window.
const SHOWN_KEY = "lectorin.recoveryShown";

function alreadyShown(time: string): boolean {
  try {
    return window.sessionStorage.getItem(SHOWN_KEY) === time;
  } catch {
    return false;
  }
}

function markShown(time: string): void {
  try {
    window.sessionStorage.setItem(SHOWN_KEY, time);
  } catch {
    // Refused storage: the notice may come once more after a reload.
  }
}

// Tells the writer, once per server run, that a damaged database was set
// aside and which backup took its place.
export async function announceRecovery(): Promise<void> {
  const recovery = (await loadSystemStatus())?.recovery;
  if (!recovery || alreadyShown(recovery.time)) return;
  markShown(recovery.time);
  const params = {
    time: formatDateTime(recovery.time),
    keptAs: recovery.keptAs,
    backup: recovery.backup ?? "",
  };
  showErrorToast(t(recovery.backup ? "home.recovered" : "home.recoveredEmpty", params), RECOVERY_TOAST_MS);
}
