import { useT } from "../../core/i18n/useT";
import { Button } from "../../core/ui/Button";
import { Dialog } from "../../core/ui/Dialog";
import { Icon } from "../../core/ui/Icon";

interface UnsavedDialogProps {
  open: boolean;
  // Before switching the view (the default), or before the window closes.
  purpose?: "switch" | "quit";
  // A save is running: every button waits for it, so none can act twice or
  // undo what the save is about to carry out.
  saving?: boolean;
  onCancel: () => void;
  onDiscard: () => void;
  onSave: () => void;
}

// The question asked before leaving unsaved text: cancel, discard, or save and go on.
export function UnsavedDialog({
  open,
  purpose = "switch",
  saving = false,
  onCancel,
  onDiscard,
  onSave,
}: UnsavedDialogProps) {
  const t = useT();
  const quitting = purpose === "quit";
  return (
    <Dialog
      open={open}
      onClose={saving ? undefined : onCancel}
      title={
        <span style={{ display: "inline-flex", alignItems: "center", gap: 8 }}>
          <Icon name="warn" size={30} color="#a8823f" />
          {t("editor.unsavedTitle")}
        </span>
      }
    >
      <p style={{ margin: "8px 0 16px" }}>{t(quitting ? "editor.unsavedQuitHint" : "editor.unsavedHint")}</p>
      <div style={{ display: "flex", justifyContent: "flex-end", gap: 8 }}>
        <Button variant="ghost" disabled={saving} onClick={onCancel}>
          {t("common.cancel")}
        </Button>
        <Button variant="outline" disabled={saving} onClick={onDiscard}>
          {t(quitting ? "editor.quitWithoutSaving" : "editor.discard")}
        </Button>
        <Button variant="primary" disabled={saving} onClick={onSave}>
          {saving ? t("editor.saving") : t(quitting ? "editor.saveAndQuit" : "editor.saveAndSwitch")}
        </Button>
      </div>
    </Dialog>
  );
}
