import { t } from "../../core/i18n/t";
import { rpc } from "../../core/rpc/rpc";
import { formatDateTime } from "../../core/ui/format";
import { showErrorToast } from "../../core/ui/toast";

// What the server did at start when it found its database damaged.
export interface Recovery {
  time: string;
  keptAs: string;
  backup: string | null;
  reason: string;
}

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
  let recovery: Recovery | null | undefined;
  try {
    recovery = (await rpc<{ recovery?: Recovery | null }>("system.status"))?.recovery;
  } catch {
    return; // an older or busy server: nothing to tell
  }
  if (!recovery || alreadyShown(recovery.time)) return;
  markShown(recovery.time);
  const params = {
    time: formatDateTime(recovery.time),
    keptAs: recovery.keptAs,
    backup: recovery.backup ?? "",
  };
  showErrorToast(t(recovery.backup ? "home.recovered" : "home.recoveredEmpty", params), RECOVERY_TOAST_MS);
}
