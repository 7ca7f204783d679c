import { useEffect, useRef, useState } from "react";
import { isDesktopRuntime } from "../desktop/bridge";
import { useT } from "../i18n/useT";
import { Button } from "../ui/Button";
import { Input } from "../ui/Input";
import { pickDataDirectory } from "./pickDataDirectory";
import { getSettings, updateSettings, type Settings } from "./settingsApi";
import { Field, Hint } from "./SettingsField";

const SAVED_MARK_MS = 3000;

interface DataDirs {
  inUse: string;
  next: string; // empty when it is the one in use
}

function dataDirsOf(settings: Settings): DataDirs {
  const next = settings.dataDir ?? "";
  const inUse = settings.dataDirInUse ?? next;
  return { inUse, next: next === inUse ? "" : next };
}

// Where the local server keeps all data. A new directory is used from the
// next start on; what the old one holds stays there. Until then both are
// shown: the one in use, and the one from the next start.
export function DataDirSection() {
  const t = useT();
  const [dirs, setDirs] = useState<DataDirs>({ inUse: "", next: "" });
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
      (settings) => current && setDirs(dataDirsOf(settings)),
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
      setDirs(dataDirsOf(settings));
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
            {dirs.inUse || "—"}
          </div>
        )}
      </Field>
      {dirs.next ? (
        <Field label={t("settings.dataDirNext")}>
          {(labelId) => (
            <div
              className="settings-path settings-path-next"
              data-testid="next-data-dir"
              aria-labelledby={labelId}
              role="note"
            >
              {dirs.next}
            </div>
          )}
        </Field>
      ) : null}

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
