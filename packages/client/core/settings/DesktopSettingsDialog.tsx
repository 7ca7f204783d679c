import { setLanguage, type Language } from "../i18n/language";
import { useLanguage, useT } from "../i18n/useT";
import { getSettingsPageLabel } from "../plugins/lifecycle";
import { SlotHost } from "../plugins/SlotHost";
import { cn } from "../ui/cn";
import { Dialog } from "../ui/Dialog";
import { useTheme } from "../ui/hooks";
import { themeStore, type Theme } from "../ui/theme";
import { useSettingsDialogStore } from "./hooks";
import { settingsDialogStore } from "./settingsDialogStore";

function Chip({ on, onClick, label }: { on: boolean; onClick: () => void; label: string }) {
  return (
    <div className={cn("dlg-pref-chip", on && "on")} role="radio" aria-checked={on} onClick={onClick}>
      {label}
    </div>
  );
}

const LANGUAGES: readonly (readonly [Language, string])[] = [
  ["zh", "中文"],
  ["en", "English"],
];

// Language, theme and the settings body in one dialog over any page. It
// draws nothing while closed, so each opening loads the settings afresh.
export function DesktopSettingsDialog() {
  const t = useT();
  const open = useSettingsDialogStore((state) => state.open);
  const language = useLanguage();
  const theme = useTheme();
  const close = () => settingsDialogStore.getState().setOpen(false);
  const themes: readonly (readonly [Theme, string])[] = [
    ["light", t("settings.light")],
    ["dark", t("settings.dark")],
  ];

  return (
    <Dialog open={open} title={getSettingsPageLabel()} onClose={close} className="settings-dialog">
      <div className="settings-dialog-body">
        <div className="settings-section" data-section="appearance">
          <div className="settings-section-title">{t("settings.appearance")}</div>
          <div className="settings-label">语言 / Language</div>
          <div className="dlg-prefs-row">
            {LANGUAGES.map(([value, label]) => (
              <Chip key={value} on={language === value} onClick={() => setLanguage(value)} label={label} />
            ))}
          </div>
          <div className="settings-label" style={{ marginTop: 12 }}>
            {t("settings.theme")}
          </div>
          <div className="dlg-prefs-row">
            {themes.map(([value, label]) => (
              <Chip
                key={value}
                on={theme === value}
                onClick={() => themeStore.getState().setTheme(value)}
                label={label}
              />
            ))}
          </div>
        </div>
        <SlotHost slot="settings.body" />
      </div>
    </Dialog>
  );
}
