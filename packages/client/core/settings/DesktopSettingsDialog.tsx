import { useId } from "react";
import { setLanguage, type Language } from "../i18n/language";
import { useLanguage, useT } from "../i18n/useT";
import { getSettingsPageLabel } from "../plugins/lifecycle";
import { SlotHost } from "../plugins/SlotHost";
import { cn } from "../ui/cn";
import { Dialog } from "../ui/Dialog";
import { useTheme } from "../ui/hooks";
import { themeStore, type Theme } from "../ui/theme";
import { Button } from "../ui/Button";
import { useSettingsDialogStore } from "./hooks";
import { closeSettingsDialog, keepEditingSettings, requestCloseSettingsDialog } from "./settingsDialogStore";

interface ChoiceProps<V extends string> {
  label: string;
  name: string;
  value: V;
  choices: readonly (readonly [V, string, string?])[];
  onChoose: (value: V) => void;
}

// Chips over real radio buttons: one Tab stop, the arrow keys choose.
function Choices<V extends string>({ label, name, value, choices, onChoose }: ChoiceProps<V>) {
  const labelId = useId();
  return (
    <>
      <div className="settings-label" id={labelId}>
        {label}
      </div>
      <div className="dlg-prefs-row" role="radiogroup" aria-labelledby={labelId}>
        {choices.map(([choice, text, lang]) => (
          <label key={choice} className={cn("dlg-pref-chip", value === choice && "on")} lang={lang}>
            <input
              type="radio"
              name={name}
              value={choice}
              checked={value === choice}
              onChange={() => onChoose(choice)}
            />
            {text}
          </label>
        ))}
      </div>
    </>
  );
}

// Each language's name in that language.
const LANGUAGES: readonly (readonly [Language, string, string])[] = [
  ["zh", "中文", "zh"],
  ["en", "English", "en"],
];

// Language, theme and the settings body in one dialog over any page. It
// draws nothing while closed, so each opening loads the settings afresh.
export function DesktopSettingsDialog() {
  const t = useT();
  const open = useSettingsDialogStore((state) => state.open);
  const confirmingClose = useSettingsDialogStore((state) => state.confirmingClose);
  const language = useLanguage();
  const theme = useTheme();
  const themes: readonly (readonly [Theme, string])[] = [
    ["light", t("settings.light")],
    ["dark", t("settings.dark")],
  ];

  return (
    <Dialog
      open={open}
      title={getSettingsPageLabel()}
      onClose={requestCloseSettingsDialog}
      className="settings-dialog"
    >
      <div className="settings-dialog-body">
        <div className="settings-section" data-section="appearance">
          <div className="settings-section-title">{t("settings.appearance")}</div>
          <Choices
            label={t("common.language")}
            name="lectorin-language"
            value={language}
            choices={LANGUAGES}
            onChoose={setLanguage}
          />
          <div style={{ marginTop: 12 }} />
          <Choices
            label={t("settings.theme")}
            name="lectorin-theme"
            value={theme}
            choices={themes}
            onChoose={(value) => themeStore.getState().setTheme(value)}
          />
        </div>
        <SlotHost slot="settings.body" />
      </div>
      <Dialog open={confirmingClose} title={t("settings.unsavedTitle")} onClose={keepEditingSettings}>
        <p style={{ margin: "8px 0 16px" }}>{t("settings.unsavedText")}</p>
        <div className="flex justify-end gap-2">
          <Button variant="ghost" size="sm" onClick={keepEditingSettings} data-autofocus>
            {t("settings.keepEditing")}
          </Button>
          <Button variant="destructive" size="sm" onClick={closeSettingsDialog}>
            {t("settings.discardAndClose")}
          </Button>
        </div>
      </Dialog>
    </Dialog>
  );
}
