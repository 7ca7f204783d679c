import { useEffect, useRef, useState } from "react";
import { isDesktopRuntime } from "../desktop/bridge";
import { useT } from "../i18n/useT";
import { Button } from "../ui/Button";
import { Input } from "../ui/Input";
import { pickDataDirectory } from "./pickDataDirectory";
import { getSettings, updateSettings } from "./settingsApi";
import { Field, Hint } from "./SettingsField";

const SAVED_MARK_MS = 3000;

// Where the local server keeps all data. A new directory is used from the
// next start on; what the old one holds stays there.
export function DataDirSection() {
  const t = useT();
  const [currentDir, setCurrentDir] = useState("");
  const [newPath, setNewPath] = useState("");
  const [saving, setSaving] = useState(false);
  const [saved, setSaved] = useState(false);
  const [errorText, setErrorText] = useState("");
  const [canPick, setCanPick] = useState(false);
  const savedTimer = useRef<ReturnType<typeof setTimeout>>(undefined);

  useEffect(() => {
    let current = true;
    isDesktopRuntime().then(
      (desktop) => current && setCanPick(desktop),
      () => current && setCanPick(false),
    );
    getSettings().then(
      (settings) => current && setCurrentDir(settings.dataDir ?? ""),
      (error: unknown) => {
        console.error("[loadDataDir]", error);
        if (current) setErrorText(t("error.loadFailed"));
      },
    );
    return () => {
      current = false;
      clearTimeout(savedTimer.current);
    };
  }, [t]);

  const browse = async () => {
    const path = await pickDataDirectory();
    if (!path) return;
    setNewPath(path);
    setErrorText("");
  };

  const save = async () => {
    const path = newPath.trim();
    if (!path) {
      setErrorText(t("settings.dataDirEmpty"));
      return;
    }
    setSaving(true);
    setErrorText("");
    try {
      const settings = await updateSettings({ dataDir: path });
      setCurrentDir(settings.dataDir ?? "");
      setNewPath("");
      setSaved(true);
      clearTimeout(savedTimer.current);
      savedTimer.current = setTimeout(() => setSaved(false), SAVED_MARK_MS);
    } catch (error) {
      setErrorText((error instanceof Error && error.message) || t("error.saveFailed"));
    } finally {
      setSaving(false);
    }
  };

  return (
    <div className="settings-section" data-section="data-dir">
      <div className="settings-section-title">{t("settings.dataDir")}</div>
      <div className="settings-intro">{t("settings.dataDirHint")}</div>

      <Field label={t("settings.dataDirCurrent")}>
        {(labelId) => (
          <div className="settings-path" data-testid="current-data-dir" aria-labelledby={labelId} role="note">
            {currentDir || "—"}
          </div>
        )}
      </Field>

      <Field label={t("settings.dataDirNew")}>
        {(labelId) => (
          <>
            <div className="flex items-center gap-2">
              <div className="flex-1">
                <Input
                  labelledBy={labelId}
                  value={newPath}
                  placeholder="/path/to/your/data"
                  onChange={setNewPath}
                  onEnter={() => void save()}
                />
              </div>
              {canPick ? (
                <Button variant="outline" size="sm" onClick={() => void browse()}>
                  {t("settings.dataDirPick")}
                </Button>
              ) : null}
            </div>
            <Hint>{t("settings.dataDirPersistHint")}</Hint>
          </>
        )}
      </Field>

      {errorText ? (
        <div className="settings-error" role="alert">
          {errorText}
        </div>
      ) : null}
      {saved ? (
        <div className="settings-saved" role="status">
          {t("settings.dataDirSaved")}
        </div>
      ) : null}
      <div className="settings-actions">
        <Button disabled={saving || !newPath.trim()} onClick={() => void save()}>
          {saving ? t("common.loading") : t("settings.dataDirSave")}
        </Button>
      </div>
    </div>
  );
}
