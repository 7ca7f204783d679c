import { useT } from "../../core/i18n/useT";
import { LayoutShell } from "../../workspace/layout/LayoutShell";

// The document editor's page. Its sidebar, editor panel and AI panel are
// still to come; until then it shows the empty writing area.
export function DocumentEditPage() {
  const t = useT();
  return (
    <LayoutShell
      variant="editor"
      editor={
        <div
          className="flex-1 text-sm font-medium text-muted"
          style={{ textAlign: "center", paddingTop: 100 }}
        >
          {t("editor.writingArea")}
        </div>
      }
    />
  );
}
