import { useEffect, useId } from "react";
import { setLanguage, type Language } from "../i18n/language";
import { useLanguage, useT } from "../i18n/useT";
import { getSettingsPageLabel } from "../plugins/lifecycle";
import { SlotHost } from "../plugins/SlotHost";
import { cn } from "../ui/cn";
import { Dialog } from "../ui/Dialog";
import { useTheme } from "../ui/hooks";
import { themeStore, type Theme } from "../ui/theme";
import { Button } from "../ui/Button";
import { useSettingsDialogStore, useSettingsStore } from "./hooks";
import type { ReviewStyle } from "./settingsApi";
import { loadStoredChoices, settingsStore } from "./settingsStore";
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

// How the AI editor answers: its review style and whether its thinking shows.
function AiEditorSection() {
  const t = useT();
  const style = useSettingsStore((state) => state.style);
  const showThinking = useSettingsStore((state) => state.showThinking);
  const styles: readonly (readonly [ReviewStyle, string])[] = [
    ["gentle", t("settings.gentle")],
    ["strict", t("settings.strict")],
    ["praise", t("settings.praise")],
  ];
  const thinking: readonly (readonly ["on" | "off", string])[] = [
    ["on", t("settings.thinkingShown")],
    ["off", t("settings.thinkingHidden")],
  ];
  return (
    <div className="settings-section" data-section="ai-editor">
      <div className="settings-section-title">{t("settings.aiEditor")}</div>
      <Choices
        label={t("settings.reviewStyle")}
        name="lectorin-review-style"
        value={style as ReviewStyle}
        choices={styles}
        onChoose={(value) => void settingsStore.getState().setStyle(value)}
      />
      <div style={{ marginTop: 12 }} />
      <Choices
        label={t("settings.showThinking")}
        name="lectorin-show-thinking"
        value={showThinking ? "on" : "off"}
        choices={thinking}
        onChoose={(value) => void settingsStore.getState().setShowThinking(value === "on")}
      />
    </div>
  );
}

// Language, theme and the settings body in one dialog over any page. It
// draws nothing while closed, so each opening loads the settings afresh.
export function DesktopSettingsDialog() {
  const t = useT();
  const open = useSettingsDialogStore((state) => state.open);
  const confirmingClose = useSettingsDialogStore((state) => state.confirmingClose);
  const language = useLanguage();
  const theme = useTheme();
  useEffect(() => {
    if (open) loadStoredChoices();
  }, [open]);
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
        <AiEditorSection />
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
