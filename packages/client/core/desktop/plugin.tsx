import type { Plugin } from "../plugins/types";
import { DesktopHeadGate } from "./DesktopHeadGate";
import { initDesktopRuntime } from "./runtime";

export const desktopPlugin: Plugin = {
  id: "desktop",
  // The settings dialog's rules travel here once the dialog exists.
  styles: "",
  app: { onInit: initDesktopRuntime },
  ui: {
    slots: {
      "main.head": (node) => <DesktopHeadGate>{node}</DesktopHeadGate>,
      // The settings dialog mounts here once it exists.
      root: () => null,
    },
  },
};
