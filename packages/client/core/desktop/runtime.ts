import { languageStore } from "../i18n/language";
import { registerDirectoryPicker, registerLinkOpener, registerSettingsLauncher } from "../plugins/hostHooks";
import { reLaunch } from "../router/router";
import {
  openSettingsDialog,
  requestCloseSettingsDialog,
  settingsDialogStore,
} from "../settings/settingsDialogStore";
import { getShellBridge } from "./bridge";
import { answerCloseRequest } from "./closeRequest";
import { takeShellNotices } from "./shellNotices";

const HOME_PATH = "/pages/index/index";
const TITLE_SYNC_MS = 400;
const BRAND_NAMES = { zh: "润文斋", en: "Lectorin" } as const;

// The title last handed to the native window; only syncWindowTitle writes it.
let lastSyncedTitle = "";

// Start-up of the desktop integration: every ability the shell offers joins
// the page here, and nowhere else does the front end talk to the shell.
export async function initDesktopRuntime(): Promise<void> {
  document.body.classList.add("lectorin-desktop");
  // From now on the gear of the page frame opens the settings dialog.
  registerSettingsLauncher(openSettingsDialog);
  registerDirectoryPicker(pickDirectory);

  // Links in answers skip window.open so that a relative address there never
  // navigates the page away from the writer's work.
  registerLinkOpener(sendToBrowser);
  window.open = openLink;

  window.addEventListener("lectorin:open-settings", openSettingsDialog);
  window.addEventListener("lectorin:go-home", goHome);
  window.addEventListener("keydown", onKeyDown);
  // The shell's own: notices it kept for the page (some from before this
  // load, such as the reload after a crash), and the question before closing.
  window.addEventListener("lectorin:notice", () => void takeShellNotices());
  window.addEventListener("lectorin:close-requested", () => void answerCloseRequest());
  void takeShellNotices();

  syncWindowTitle();
  window.setInterval(syncWindowTitle, TITLE_SYNC_MS);

  refreshBrandTitle(languageStore.getState().language);
  syncMenuLanguage(languageStore.getState().language);
  languageStore.subscribe((state, previous) => {
    if (state.language === previous.language) return;
    refreshBrandTitle(state.language);
    syncMenuLanguage(state.language);
  });
}

// Polled rather than pushed: at most one shell command per tick, and only
// when the page's title changed.
export function syncWindowTitle(): void {
  const title = document.title;
  if (!title || title === lastSyncedTitle) return;
  lastSyncedTitle = title;
  const bridge = getShellBridge();
  if (!bridge) return;
  const command = "plugin:window|set_title";
  bridge.invoke(command, { label: "main", value: title }).catch((error: unknown) => {
    console.warn(`[desktop] ${command} failed`, error);
  });
}

// A page's own title (a document's name) is left alone; only an empty title
// or the other language's brand name is replaced.
export function refreshBrandTitle(language: string): void {
  const title = document.title;
  if (title && title !== BRAND_NAMES.zh && title !== BRAND_NAMES.en) return;
  document.title = language.startsWith("en") ? BRAND_NAMES.en : BRAND_NAMES.zh;
}

// The shell starts its menu bar in the system's language; from then on it
// speaks the one the writer chose here.
function syncMenuLanguage(language: string): void {
  const command = "lectorin:menu|set_language";
  getShellBridge()
    ?.invoke(command, { language })
    .catch((error: unknown) => console.warn(`[desktop] ${command} failed`, error));
}

async function pickDirectory(): Promise<string | undefined> {
  try {
    const bridge = requireBridge();
    const chosen = await bridge.invoke("plugin:dialog|open", {
      options: { directory: true, multiple: false, title: "选择数据保存目录" },
    });
    return typeof chosen === "string" && chosen.trim() !== "" ? chosen : undefined;
  } catch (error) {
    console.error("[desktop] pickDataDirectory failed", error);
    return undefined;
  }
}

// Outside the shell every web link fails here and is logged.
async function sendToBrowser(url: string): Promise<void> {
  try {
    await requireBridge().invoke("plugin:opener|open_url", { url });
  } catch (error) {
    console.error("[desktop] openUrl failed", error);
  }
}

function requireBridge() {
  const bridge = getShellBridge();
  if (!bridge) throw new Error("the desktop shell bridge is absent");
  return bridge;
}

// Replaces window.open: web addresses go to the system browser, anything else
// is loaded in this window, and no second window is ever opened.
function openLink(url?: string | URL): null {
  if (!url) return null;
  const address = String(url);
  if (/^https?:\/\//i.test(address)) {
    void sendToBrowser(address);
    return null;
  }
  window.location.assign(address);
  return null;
}

function goHome(): void {
  reLaunch(HOME_PATH).catch(() => {
    // Going home from the menu is best effort; the page stays as it was.
  });
}

function onKeyDown(event: KeyboardEvent): void {
  if ((event.ctrlKey || event.metaKey) && event.key === "/") {
    event.preventDefault();
    if (settingsDialogStore.getState().open) requestCloseSettingsDialog();
    else openSettingsDialog();
  }
  // Escape is the dialog's own: it closes whichever dialog is on top.
}
