import type { ComponentType, ReactNode } from "react";

// What the local server's replies look like to a plugin's response hook.
export interface ResponseRecord {
  action: string;
  success: boolean;
  data?: unknown;
  error?: string;
  errCode?: unknown;
}

export type SlotContext = Record<string, unknown>;

// Given the node built so far, gives a new one, or nothing to keep it.
export type SlotRenderer = (node: ReactNode, ctx: SlotContext) => ReactNode | undefined;

export type Label = string | (() => string);

export type MenuItem =
  | { type: "action"; label: Label; onClick: () => void }
  | { type: "link"; label: Label; url: string }
  | {
      type: string;
      label: Label;
      options: { value: string; label: Label }[];
      value: string;
      onChange: (value: string) => void;
    };

export interface Plugin {
  id: string;
  styles?: string;
  app?: { onInit?: () => void | Promise<void> };
  request?: {
    getHeaders?: () => Record<string, string> | Promise<Record<string, string>>;
    onResponse?: (record: ResponseRecord) => unknown;
  };
  ui?: { slots?: Record<string, SlotRenderer> };
  pages?: { custom?: Record<number, ComponentType> };
  i18n?: { zh: Record<string, string>; en: Record<string, string> };
  settingsPageLabel?: Label;
  settings?: { menuItems?: MenuItem[] };
}
