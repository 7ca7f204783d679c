import { useLanguage, useT } from "../../core/i18n/useT";
import { Button } from "../../core/ui/Button";
import { Dialog } from "../../core/ui/Dialog";
import { Input } from "../../core/ui/Input";
import type { Document } from "../../data/types";
import type { ImportStage } from "./listRules";

export function DeleteDialog({
  target,
  deleting,
  onClose,
  onConfirm,
  returnFocus,
}: {
  target: Document | undefined;
  deleting: boolean;
  onClose: () => void;
  onConfirm: () => void;
  returnFocus: () => Element | null | undefined;
}) {
  const t = useT();
  return (
    <Dialog
      open={Boolean(target)}
      title={t("doc.deleteTitle")}
      onClose={onClose}
      className="list-dialog"
      returnFocus={returnFocus}
    >
      <p className="dialog-text">{t("doc.deleteConfirm", { title: target?.title ?? "" })}</p>
      <div className="dialog-actions">
        <Button variant="ghost" disabled={deleting} onClick={onClose}>
          {t("common.cancel")}
        </Button>
        <Button variant="destructive" disabled={deleting} onClick={onConfirm}>
          {deleting ? t("doc.deleting") : t("common.confirm") + t("common.delete")}
        </Button>
      </div>
    </Dialog>
  );
}

export function ImportTextDialog({
  open,
  text,
  importing,
  ready,
  onChange,
  onClose,
  onConfirm,
}: {
  open: boolean;
  text: string;
  importing: boolean;
  ready: boolean;
  onChange: (text: string) => void;
  onClose: () => void;
  onConfirm: () => void;
}) {
  const t = useT();
  return (
    <Dialog open={open} title={t("home.importText")} onClose={onClose} className="list-dialog">
      <textarea
        className="import-textarea"
        aria-label={t("home.importText")}
        value={text}
        placeholder={t("home.importTextPlaceholder")}
        onChange={(event) => onChange(event.target.value)}
      />
      <div className="dialog-actions">
        <Button variant="ghost" disabled={importing} onClick={onClose}>
          {t("common.cancel")}
        </Button>
        <Button disabled={importing || !text.trim() || !ready} onClick={onConfirm}>
          {importing ? t("home.importing") : t("common.confirm")}
        </Button>
      </div>
    </Dialog>
  );
}

export function RenameDialog({
  target,
  text,
  onChange,
  onClose,
  onSave,
}: {
  target: Document | undefined;
  text: string;
  onChange: (text: string) => void;
  onClose: () => void;
  onSave: () => void;
}) {
  const t = useT();
  return (
    <Dialog open={Boolean(target)} title={t("common.rename")} onClose={onClose} className="list-dialog">
      <Input
        value={text}
        label={t("home.titleLabel")}
        placeholder={t("doc.newTitle")}
        onChange={onChange}
        onEnter={onSave}
        focus
      />
      <div className="dialog-actions">
        <Button variant="ghost" onClick={onClose}>
          {t("common.cancel")}
        </Button>
        <Button disabled={!text.trim()} onClick={onSave}>
          {t("common.save")}
        </Button>
      </div>
    </Dialog>
  );
}

// Covers the page while an import runs and says what it is doing; a screen
// reader hears each new stage.
export function ImportProgressOverlay({ stage }: { stage: ImportStage | undefined }) {
  const t = useT();
  const language = useLanguage();
  const text =
    stage?.kind === "splitting"
      ? t("home.importSplitting", {
          n: stage.characters.toLocaleString(language === "zh" ? "zh-CN" : "en-US"),
        })
      : t("home.importReading");
  return (
    <div className="import-overlay">
      <div className="import-progress" role="status" aria-live="polite">
        <div className="spinner" />
        <span className="import-stage">{text}</span>
      </div>
    </div>
  );
}
