import { useT } from "../../core/i18n/useT";
import { Button } from "../../core/ui/Button";
import { Dialog } from "../../core/ui/Dialog";
import { hitTargetKey, type SearchHit } from "../../data/search/workSearch";
import type { HitLabels } from "./SearchResultsList";

// Rows drawn at most; a longer list ends with how many more there are.
const PREVIEW_ROWS = 300;

interface ReplacePreviewProps {
  // The hits that will change; null while they are being listed.
  hits: readonly SearchHit[] | null;
  query: string;
  replacement: string;
  labels: HitLabels;
  // The open text has unsaved changes among the hits: it is saved first.
  savesFirst: boolean;
  busy: boolean;
  onCancel: () => void;
  onConfirm: () => void;
}

// What "Replace all" will do, shown before it does it: every hit that will
// change, from what to what, and how many new versions that makes.
export function ReplacePreview(props: ReplacePreviewProps) {
  const t = useT();
  const { hits, labels } = props;
  const versions = hits ? new Set(hits.map(hitTargetKey)).size : 0;
  return (
    <Dialog
      open
      title={t("search.replaceAll")}
      onClose={props.busy ? undefined : props.onCancel}
      className="replace-preview"
    >
      {hits === null ? (
        <p className="text-sm text-muted">{t("search.previewLoading")}</p>
      ) : (
        <>
          <p className="text-sm">
            {t("search.previewText", {
              count: hits.length,
              query: props.query,
              replacement: props.replacement,
              versions,
            })}
          </p>
          {props.savesFirst ? <p className="text-sm text-muted">{t("search.previewSavesFirst")}</p> : null}
          <ul className="replace-preview-list" aria-label={t("search.results")}>
            {hits.slice(0, PREVIEW_ROWS).map((hit, index) => (
              <li key={index} className="replace-preview-row">
                <span className="text-xs text-muted">
                  {[labels.group(hit), labels.text(hit)].filter(Boolean).join(" · ")}
                </span>
                <span className="search-hit-context">
                  {hit.before}
                  <del className="replace-old">{hit.match}</del>
                  <ins className="replace-new">{props.replacement}</ins>
                  {hit.after}
                </span>
              </li>
            ))}
            {hits.length > PREVIEW_ROWS ? (
              <li className="replace-preview-row text-xs text-muted">+{hits.length - PREVIEW_ROWS}</li>
            ) : null}
          </ul>
        </>
      )}
      <div className="flex justify-end gap-2" style={{ marginTop: 16 }}>
        <Button variant="ghost" size="sm" disabled={props.busy} onClick={props.onCancel}>
          {t("common.cancel")}
        </Button>
        <Button
          variant="primary"
          size="sm"
          disabled={props.busy || !hits || hits.length === 0}
          onClick={props.onConfirm}
        >
          {props.busy ? t("common.loading") : t("search.confirmReplace")}
        </Button>
      </div>
    </Dialog>
  );
}
