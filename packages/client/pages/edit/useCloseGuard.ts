import { useCallback, useEffect, useRef, useState } from "react";
import { registerCloseGuard } from "../../core/desktop/closeRequest";

interface CloseGuardInputs {
  dirty: boolean;
  flushSnapshot: () => void;
  doSave: () => Promise<boolean>;
}

// The edit page's answer when the desktop window is about to close: the
// unsaved text waiting for its snapshot timer is written to this computer at
// once, and while the editor holds unsaved text the writer is asked, in the
// unsaved-changes dialog, to save and quit, quit without saving, or stay.
export function useCloseGuard({ dirty, flushSnapshot, doSave }: CloseGuardInputs) {
  const [closeWindow, setCloseWindow] = useState<(() => void) | null>(null);
  const latest = useRef({ dirty, flushSnapshot, doSave });
  useEffect(() => {
    latest.current = { dirty, flushSnapshot, doSave };
  });

  useEffect(
    () =>
      registerCloseGuard({
        flush: () => latest.current.flushSnapshot(),
        askBeforeClosing: (close) => {
          if (!latest.current.dirty) return false;
          setCloseWindow(() => close);
          return true;
        },
      }),
    [],
  );

  const cancelQuit = useCallback(() => setCloseWindow(null), []);
  // The text stays kept on this computer and is offered again at the next start.
  const quitWithoutSaving = useCallback(() => {
    setCloseWindow(null);
    closeWindow?.();
  }, [closeWindow]);
  // A failed save has shown its own message; the dialog stays.
  const saveAndQuit = useCallback(async () => {
    if (!(await latest.current.doSave())) return;
    setCloseWindow(null);
    closeWindow?.();
  }, [closeWindow]);

  return { quitDialogOpen: closeWindow !== null, cancelQuit, quitWithoutSaving, saveAndQuit };
}
