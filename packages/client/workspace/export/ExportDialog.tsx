import { useEffect, useState } from "react";
import { getSettings, updateSettings } from "../../core/settings/settingsApi";
import { useT } from "../../core/i18n/useT";
import { Button } from "../../core/ui/Button";
import { Dialog } from "../../core/ui/Dialog";
import { Input } from "../../core/ui/Input";
import { getStorage, setStorage } from "../../core/ui/storage";
import { showErrorToast } from "../../core/ui/toast";
import { downloadDocument } from "./downloadDocument";
import { DEFAULT_EXPORT_FORMAT, EXPORT_FORMATS, isExportFormat, type ExportFormat } from "./exportFormats";
import "./export.css";

// The format chosen last, offered first next time.
const FORMAT_KEY = "lectorin-export-format";

function lastFormat(): ExportFormat {
  const stored = getStorage(FORMAT_KEY);
  return isExportFormat(stored) ? stored : DEFAULT_EXPORT_FORMAT;
}

const messageOf = (error: unknown) => (error instanceof Error ? error.message : "");

interface ExportDialogProps {
  // The work to export; the dialog is closed while there is none.
  target: { id: string; title: string } | undefined;
  // Shown in the editor while the text holds changes the export will not see.
  unsavedChanges?: boolean;
  onClose: () => void;
}

// Choosing how to export a work: the format, whether its supporting texts
// come along, and the writer's name that Word and EPUB files carry. Each
// opening starts afresh from the format chosen last.
export function ExportDialog({ target, unsavedChanges = false, onClose }: ExportDialogProps) {
  if (!target) return null;
  return <ExportChoices key={target.id} target={target} unsavedChanges={unsavedChanges} onClose={onClose} />;
}

function ExportChoices({
  target,
  unsavedChanges,
  onClose,
}: {
  target: { id: string; title: string };
  unsavedChanges: boolean;
  onClose: () => void;
}) {
  const t = useT();
  const [format, setFormat] = useState<ExportFormat>(lastFormat);
  const [includeAttachments, setIncludeAttachments] = useState(false);
  const [author, setAuthor] = useState("");
  // The name as stored; undefined until (and unless) the settings load.
  const [savedAuthor, setSavedAuthor] = useState<string>();
  const [exporting, setExporting] = useState(false);

  useEffect(() => {
    let current = true;
    getSettings().then(
      (settings) => {
        if (!current) return;
        setAuthor(settings.authorName);
        setSavedAuthor(settings.authorName);
      },
      (error: unknown) => console.error("[exportDialog] settings", error),
    );
    return () => {
      current = false;
    };
  }, []);
  const run = async () => {
    if (exporting) return;
    setExporting(true);
    try {
      const name = author.trim();
      // Only a name the writer changed is saved; one that never loaded is left alone.
      if (savedAuthor !== undefined && name !== savedAuthor) {
        await updateSettings({ authorName: name });
        setSavedAuthor(name);
      }
      setStorage(FORMAT_KEY, format);
      await downloadDocument(target.id, target.title, { format, includeAttachments });
      onClose();
    } catch (error) {
      showErrorToast(messageOf(error) || t("home.exportFailed"));
    } finally {
      setExporting(false);
    }
  };

  return (
    <Dialog
      open
      title={t("export.title", { title: target.title || t("common.untitled") })}
      onClose={exporting ? undefined : onClose}
      className="list-dialog export-dialog"
    >
      <fieldset className="export-formats">
        <legend className="export-legend">{t("export.format")}</legend>
        {EXPORT_FORMATS.map((entry) => (
          <label key={entry.format} className="export-format">
            <input
              type="radio"
              name="export-format"
              value={entry.format}
              checked={format === entry.format}
              onChange={() => setFormat(entry.format)}
            />
            <span className="export-format-text">
              <span className="export-format-label">{t(entry.label)}</span>
              <span className="export-format-hint">{t(entry.hint)}</span>
            </span>
          </label>
        ))}
      </fieldset>
      <label className="export-check">
        <input
          type="checkbox"
          checked={includeAttachments}
          onChange={(event) => setIncludeAttachments(event.target.checked)}
        />
        <span>{t("export.includeAttachments")}</span>
      </label>
      <label className="export-author">
        <span className="export-legend">{t("export.author")}</span>
        <Input
          label={t("export.author")}
          value={author}
          placeholder={t("export.authorPlaceholder")}
          onChange={setAuthor}
        />
        <span className="export-format-hint">{t("export.authorHint")}</span>
      </label>
      {unsavedChanges ? (
        <p className="export-note" role="note">
          {t("export.unsaved")}
        </p>
      ) : null}
      <div className="dialog-actions">
        <Button variant="ghost" disabled={exporting} onClick={onClose}>
          {t("common.cancel")}
        </Button>
        <Button disabled={exporting} onClick={() => void run()}>
          {exporting ? t("export.exporting") : t("common.export")}
        </Button>
      </div>
    </Dialog>
  );
}
