import { getShellBridge } from "./bridge";

// The shell asks before its window closes ("lectorin:close-requested"): the
// page writes what waits for its snapshot timer, and either lets the window
// close at once or keeps it open while the writer decides. The shell closes
// anyway when no answer comes within two seconds.

// What a page holding unsaved text registers (the edit page).
export interface CloseGuard {
  // Writes the unsaved text that waits for its timer to this computer now.
  flush(): void;
  // With unsaved text: asks the writer and returns true; `close` is called
  // once they choose to go. Without: returns false and asks nothing.
  askBeforeClosing(close: () => void): boolean;
}

const PROCEED = "lectorin:close|proceed";
const WAIT = "lectorin:close|wait";

let guard: CloseGuard | undefined;

// Gives the function that removes it again.
export function registerCloseGuard(next: CloseGuard): () => void {
  guard = next;
  return () => {
    if (guard === next) guard = undefined;
  };
}

function send(command: string): Promise<unknown> {
  const bridge = getShellBridge();
  if (!bridge) return Promise.resolve();
  return bridge.invoke(command).catch((error: unknown) => console.warn(`[desktop] ${command} failed`, error));
}

export async function answerCloseRequest(): Promise<void> {
  try {
    guard?.flush();
  } catch (error) {
    // The snapshots of earlier edits are there; the window must still close.
    console.error("[desktop] keeping the unsaved text failed", error);
  }
  const asking = guard?.askBeforeClosing(() => void send(PROCEED)) ?? false;
  await send(asking ? WAIT : PROCEED);
}
