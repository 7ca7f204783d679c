import { Fragment, useState, type ReactNode } from "react";
import { setLanguage } from "../../core/i18n/language";
import { useLanguage, useT } from "../../core/i18n/useT";
import { getSettingsLauncher } from "../../core/plugins/hostHooks";
import { getSettingsPageLabel } from "../../core/plugins/lifecycle";
import { getPlugins } from "../../core/plugins/registry";
import { useSettingsStore } from "../../core/settings/hooks";
import type { ReviewStyle } from "../../core/settings/settingsApi";
import { settingsStore } from "../../core/settings/settingsStore";
import { SlotHost } from "../../core/plugins/SlotHost";
import type { Label, MenuItem } from "../../core/plugins/types";
import { navigateTo } from "../../core/router/router";
import { cn } from "../../core/ui/cn";
import { useTheme } from "../../core/ui/hooks";
import { Icon } from "../../core/ui/Icon";
import { themeStore } from "../../core/ui/theme";

const labelText = (label: Label) => (typeof label === "function" ? label() : label);

function ChoiceRow({
  checked,
  onChoose,
  children,
}: {
  checked: boolean;
  onChoose: () => void;
  children: ReactNode;
}) {
  return (
    <div
      className={cn("menu-radio", checked && "checked")}
      role="menuitemradio"
      aria-checked={checked}
      onClick={onChoose}
    >
      <span className="dot" />
      {children}
    </div>
  );
}

function PluginItem({ item, close }: { item: MenuItem; close: () => void }) {
  if (item.type === "action" && "onClick" in item) {
    return (
      <div
        className="menu-item"
        role="menuitem"
        onClick={() => {
          close();
          item.onClick();
        }}
      >
        {labelText(item.label)}
      </div>
    );
  }
  if (item.type === "link" && "url" in item) {
    return (
      <div
        className="menu-item"
        role="menuitem"
        onClick={() => {
          close();
          window.open(item.url, "_blank", "noopener");
        }}
      >
        {labelText(item.label)}
      </div>
    );
  }
  if (!("options" in item)) return null;
  return (
    <>
      <div className="menu-label">{labelText(item.label)}</div>
      {item.options.map((option) => (
        <ChoiceRow
          key={option.value}
          checked={item.value === option.value}
          onChoose={() => item.onChange(option.value)}
        >
          {labelText(option.label)}
        </ChoiceRow>
      ))}
    </>
  );
}

const STYLES: readonly (readonly [ReviewStyle, "settings.gentle" | "settings.strict" | "settings.praise"])[] =
  [
    ["gentle", "settings.gentle"],
    ["strict", "settings.strict"],
    ["praise", "settings.praise"],
  ];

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
  const close = () => setOpen(false);

  const plugins = getPlugins();
  const hasPluginEntries = plugins.some(
    (plugin) => (plugin.settings?.menuItems?.length ?? 0) > 0 || plugin.ui?.slots?.["settings-menu"],
  );

  const onGear = () => {
    const launcher = getSettingsLauncher();
    if (launcher) launcher();
    else setOpen((value) => !value);
  };

  const openSettings = () => {
    close();
    const launcher = getSettingsLauncher();
    if (launcher) launcher();
    else navigateTo("/pages/settings/index").catch(() => {});
  };

  return (
    <div className="relative">
      <div
        className="hover-accent flex items-center"
        style={{ padding: 8, borderRadius: 8 }}
        aria-label="settings"
        role="button"
        onClick={onGear}
      >
        <Icon name="gear" size={24} />
      </div>
      {open ? (
        <>
          <div style={{ position: "fixed", inset: 0, zIndex: 790 }} onClick={close} />
          <div className="menu-panel" role="menu" style={{ marginTop: 6 }}>
            <div className="menu-label">语言 / Language</div>
            <ChoiceRow checked={language === "zh"} onChoose={() => setLanguage("zh")}>
              中文
            </ChoiceRow>
            <ChoiceRow checked={language === "en"} onChoose={() => setLanguage("en")}>
              English
            </ChoiceRow>
            <div className="menu-sep" />
            <div className="menu-label">{t("settings.theme")}</div>
            {(["light", "dark"] as const).map((value) => (
              <ChoiceRow
                key={value}
                checked={theme === value}
                onChoose={() => themeStore.getState().setTheme(value)}
              >
                {t(value === "light" ? "settings.light" : "settings.dark")}
              </ChoiceRow>
            ))}
            {showReviewStyle ? (
              <>
                <div className="menu-sep" />
                <div className="menu-label">{t("settings.reviewStyle")}</div>
                {STYLES.map(([value, key]) => (
                  <ChoiceRow
                    key={value}
                    checked={style === value}
                    onChoose={() => void settingsStore.getState().setStyle(value)}
                  >
                    {t(key)}
                  </ChoiceRow>
                ))}
              </>
            ) : null}
            {showReviewStyle && cotSelectable ? (
              <>
                <div className="menu-sep" />
                <div className="menu-label">{t("settings.showThinking")}</div>
                {([true, false] as const).map((value) => (
                  <ChoiceRow
                    key={String(value)}
                    checked={showThinking === value}
                    onChoose={() => void settingsStore.getState().setShowThinking(value)}
                  >
                    {t(value ? "common.enable" : "common.disable")}
                  </ChoiceRow>
                ))}
              </>
            ) : null}
            {hasPluginEntries ? <div className="menu-sep" /> : null}
            {plugins.map((plugin) => (
              <Fragment key={plugin.id}>
                {(plugin.settings?.menuItems ?? []).map((item, index) => (
                  <PluginItem key={index} item={item} close={close} />
                ))}
              </Fragment>
            ))}
            <SlotHost slot="settings-menu" />
            <div className="menu-sep" />
            <div className="menu-item" role="menuitem" onClick={openSettings}>
              <span className="flex-1">{getSettingsPageLabel()}</span>
              <Icon name="chevronRight" size={20} color="var(--muted-fg)" />
            </div>
          </div>
        </>
      ) : null}
    </div>
  );
}
