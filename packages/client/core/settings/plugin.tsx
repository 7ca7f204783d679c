import type { Plugin } from "../plugins/types";
import { SettingsPage } from "./SettingsPage";

export const settingsPlugin: Plugin = {
  id: "settings",
  ui: {
    slots: {
      "settings.body": () => <SettingsPage />,
    },
  },
};
