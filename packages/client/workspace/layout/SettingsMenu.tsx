import { useEffect, useRef, useState } from "react";
import { setLanguage } from "../../core/i18n/language";
import { useLanguage, useT } from "../../core/i18n/useT";
import { getSettingsLauncher } from "../../core/plugins/hostHooks";
import { getSettingsPageLabel } from "../../core/plugins/lifecycle";
import { getPlugins } from "../../core/plugins/registry";
import { SlotHost } from "../../core/plugins/SlotHost";
import type { Label, MenuItem } from "../../core/plugins/types";
import { useSettingsStore } from "../../core/settings/hooks";
import { launchSettings, SETTINGS_SHORTCUT } from "../../core/settings/launchSettings";
import type { ReviewStyle } from "../../core/settings/settingsApi";
import { loadStoredChoices, settingsStore } from "../../core/settings/settingsStore";
import { useTheme } from "../../core/ui/hooks";
import { Icon } from "../../core/ui/Icon";
import { IconButton } from "../../core/ui/IconButton";
import { Menu, type MenuAction, type MenuEntry } from "../../core/ui/Menu";
import { themeStore } from "../../core/ui/theme";

const labelText = (label: Label) => (typeof label === "function" ? label() : label);

const STYLES: readonly (readonly [ReviewStyle, "settings.gentle" | "settings.strict" | "settings.praise"])[] =
  [
    ["gentle", "settings.gentle"],
    ["strict", "settings.strict"],
    ["praise", "settings.praise"],
  ];

// What one plugin's menu item becomes: an action, a link, or a group of choices.
function pluginEntry(item: MenuItem): MenuEntry | null {
  if (item.type === "action" && "onClick" in item) {
    return { label: labelText(item.label), onSelect: item.onClick };
  }
  if (item.type === "link" && "url" in item) {
    return { label: labelText(item.label), onSelect: () => window.open(item.url, "_blank", "noopener") };
  }
  if (!("options" in item)) return null;
  return {
    group: labelText(item.label),
    items: item.options.map((option) => ({
      label: labelText(option.label),
      checked: item.value === option.value,
      keepOpen: true,
      onSelect: () => item.onChange(option.value),
    })),
  };
}

// The gear of the head bar: the settings launcher when one is registered,
// else a drop-down of the page's own preferences.
export function SettingsMenu({ showReviewStyle = false }: { showReviewStyle?: boolean }) {
  const t = useT();
  const language = useLanguage();
  const theme = useTheme();
  const style = useSettingsStore((state) => state.style);
  const showThinking = useSettingsStore((state) => state.showThinking);
  const cotSelectable = useSettingsStore((state) => state.cotSelectable);
  const [open, setOpen] = useState(false);
  const gear = useRef<HTMLButtonElement>(null);
  useEffect(() => {
    if (showReviewStyle) loadStoredChoices();
  }, [showReviewStyle]);

  const plugins = getPlugins();
  const pluginEntries = plugins.flatMap((plugin) =>
    (plugin.settings?.menuItems ?? []).map(pluginEntry).filter((entry) => entry !== null),
  );
  const hasPluginEntries =
    pluginEntries.length > 0 || plugins.some((plugin) => plugin.ui?.slots?.["settings-menu"]);

  const onGear = () => {
    const launcher = getSettingsLauncher();
    if (launcher) launcher();
    else setOpen((value) => !value);
  };

  const choice = (checked: boolean, label: string, onSelect: () => void, lang?: string): MenuAction => ({
    label,
    checked,
    keepOpen: true,
    lang,
    onSelect,
  });

  const entries: MenuEntry[] = [
    {
      group: t("common.language"),
      items: [
        choice(language === "zh", "中文", () => setLanguage("zh"), "zh"),
        choice(language === "en", "English", () => setLanguage("en"), "en"),
      ],
    },
    { separator: true },
    {
      group: t("settings.theme"),
      items: (["light", "dark"] as const).map((value) =>
        choice(theme === value, t(value === "light" ? "settings.light" : "settings.dark"), () =>
          themeStore.getState().setTheme(value),
        ),
      ),
    },
  ];
  if (showReviewStyle) {
    entries.push(
      { separator: true },
      {
        group: t("settings.reviewStyle"),
        items: STYLES.map(([value, key]) =>
          choice(style === value, t(key), () => void settingsStore.getState().setStyle(value)),
        ),
      },
    );
  }
  if (showReviewStyle && cotSelectable) {
    entries.push(
      { separator: true },
      {
        group: t("settings.showThinking"),
        items: ([true, false] as const).map((value) =>
          choice(showThinking === value, t(value ? "common.enable" : "common.disable"), () => {
            void settingsStore.getState().setShowThinking(value);
          }),
        ),
      },
    );
  }
  if (hasPluginEntries) entries.push({ separator: true });
  entries.push(...pluginEntries, { custom: <SlotHost slot="settings-menu" /> }, { separator: true });
  entries.push({
    label: (
      <span className="flex items-center">
        <span className="flex-1">{getSettingsPageLabel()}</span>
        <Icon name="chevronRight" size={20} color="var(--muted-fg)" />
      </span>
    ),
    onSelect: launchSettings,
  });

  return (
    <div className="relative">
      <IconButton
        ref={gear}
        icon="gear"
        size={24}
        label={t("common.settings")}
        shortcut={SETTINGS_SHORTCUT}
        className="shell-gear hover-accent"
        aria-haspopup={getSettingsLauncher() ? "dialog" : "menu"}
        aria-expanded={getSettingsLauncher() ? undefined : open}
        onClick={onGear}
      />
      {open ? (
        <Menu
          entries={entries}
          anchor={gear}
          label={t("common.settings")}
          className="menu-panel"
          style={{ marginTop: 6 }}
          onClose={() => setOpen(false)}
        />
      ) : null}
    </div>
  );
}
