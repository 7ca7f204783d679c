import { createStore } from "zustand/vanilla";
import { getShellBridge } from "./bridge";

// What the desktop shell tells the page: its server was started again after
// it stopped, the page was reloaded after its web process crashed, or where
// an export went. The shell keeps them until the page takes them, so one made
// while the page reloads is not lost.
export type ShellNotice =
  | { kind: "serverRestarted" }
  | { kind: "pageReloaded" }
  | { kind: "downloadSaved"; path: string }
  | { kind: "downloadFailed"; name: string; reason?: string };

export interface ShownNotice {
  id: number;
  notice: ShellNotice;
}

const TAKE_COMMAND = "lectorin:notices|take";
const KEPT = 3;
// Where an export went is worth a moment to read; the others stay until closed.
const DOWNLOAD_NOTICE_MS = 15_000;

let lastId = 0;

export const shellNoticeStore = createStore<{ notices: ShownNotice[] }>()(() => ({ notices: [] }));

function isShellNotice(value: unknown): value is ShellNotice {
  const notice = value as { kind?: unknown; path?: unknown; name?: unknown } | null;
  switch (notice?.kind) {
    case "serverRestarted":
    case "pageReloaded":
      return true;
    case "downloadSaved":
      return typeof notice.path === "string";
    case "downloadFailed":
      return typeof notice.name === "string";
    default:
      return false;
  }
}

export function dismissShellNotice(id: number): void {
  shellNoticeStore.setState(({ notices }) => ({ notices: notices.filter((shown) => shown.id !== id) }));
}

export function showShellNotice(notice: ShellNotice): void {
  lastId += 1;
  const id = lastId;
  shellNoticeStore.setState(({ notices }) => ({ notices: [...notices, { id, notice }].slice(-KEPT) }));
  if (notice.kind === "downloadSaved") setTimeout(() => dismissShellNotice(id), DOWNLOAD_NOTICE_MS);
}

// Shows what the shell has been keeping for the page.
export async function takeShellNotices(): Promise<void> {
  const bridge = getShellBridge();
  if (!bridge) return;
  let taken: unknown;
  try {
    taken = await bridge.invoke(TAKE_COMMAND);
  } catch (error) {
    console.warn(`[desktop] ${TAKE_COMMAND} failed`, error);
    return;
  }
  if (!Array.isArray(taken)) return;
  for (const notice of taken) if (isShellNotice(notice)) showShellNotice(notice);
}
