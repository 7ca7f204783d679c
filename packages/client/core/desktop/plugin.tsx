import type { Plugin } from "../plugins/types";
import { settingsDialogStyles } from "../settings/dialogStyles";
import { DesktopSettingsDialog } from "../settings/DesktopSettingsDialog";
import { DesktopHeadGate } from "./DesktopHeadGate";
import { DesktopNotices } from "./DesktopNotices";
import { initDesktopRuntime } from "./runtime";

export const desktopPlugin: Plugin = {
  id: "desktop",
  styles: settingsDialogStyles,
  app: { onInit: initDesktopRuntime },
  ui: {
    slots: {
      "main.head": (node) => <DesktopHeadGate>{node}</DesktopHeadGate>,
      root: () => (
        <>
          <DesktopSettingsDialog />
          <DesktopNotices />
        </>
      ),
    },
  },
};
