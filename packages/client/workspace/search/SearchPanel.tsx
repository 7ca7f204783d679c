import { useId, useMemo, useState, type KeyboardEvent } from "react";
import { t as translate } from "../../core/i18n/t";
import { useT } from "../../core/i18n/useT";
import { Button } from "../../core/ui/Button";
import { IconButton } from "../../core/ui/IconButton";
import { isComposing, useSeededField } from "../../core/ui/seededField";
import { showActionToast, showErrorToast, showToast } from "../../core/ui/toast";
import { failureText } from "../../data/draft/failureText";
import type { MatchOptions } from "../../data/search/matchText";
import {
  replaceHit,
  replaceHits,
  StaleHitError,
  storedText,
  undoReplace,
  type ReplaceOutcome,
} from "../../data/search/replace";
import {
  hitTargetKey,
  QUERY_MAX_LENGTH,
  searchWork,
  withUnsavedText,
  type OpenText,
  type SearchHit,
} from "../../data/search/workSearch";
import { useChapterStore } from "../../data/stores/ChapterStore";
import { useParagraphStore } from "../../data/stores/ParagraphStore";
import { SearchResultsList, type HitLabels } from "./SearchResultsList";
import { ReplacePreview } from "./ReplacePreview";
import { useWorkSearch } from "./useWorkSearch";
import "./search.css";

export interface SearchPanelProps {
  docId: string;
  // Shown; a hidden panel keeps what was asked but searches no more.
  open: boolean;
  // The template's attachment kinds in order, and their names.
  attachmentTypes: readonly string[];
  attachmentName: (type: string) => string;
  // The open paragraph or attachment as the editor shows it.
  openText: OpenText | null;
  // Bumped by each Ctrl+Shift+F: the query field takes the focus again.
  focusSeq: number;
  // Text to search for when the panel opens (the editor's selection).
  initialQuery: string;
  onClose: () => void;
  onOpenHit: (hit: SearchHit, query: string, options: MatchOptions) => void;
  // Saves the open text when it has unsaved changes; false when that failed.
  saveOpenText: () => Promise<boolean>;
}

function replacedMessage(outcome: ReplaceOutcome): string {
  const onlyParagraphs = outcome.texts.every((text) => text.kind === "paragraph");
  return translate(onlyParagraphs ? "search.replacedParagraphs" : "search.replacedTexts", {
    count: outcome.replaced,
    texts: outcome.texts.length,
  });
}

// The whole-work search in the sidebar's place (Ctrl+Shift+F): a query, the
// replacement and the switches, the hits grouped by chapter and attachment,
// and replacing one hit or all of them, each undoable.
export function SearchPanel(props: SearchPanelProps) {
  const t = useT();
  const { docId, openText } = props;
  const ids = useId();
  const chapters = useChapterStore((state) => (state.docId === docId ? state.chapters : null));
  const paragraphsByChapter = useParagraphStore((state) =>
    state.docId === docId ? state.paragraphsByChapter : null,
  );

  const order = useMemo(() => {
    const keys: string[] = [];
    for (const chapter of chapters ?? []) {
      for (const paragraph of paragraphsByChapter?.[chapter.id] ?? [])
        keys.push(`p:${chapter.id}/${paragraph.id}`);
    }
    for (const type of props.attachmentTypes) keys.push(`a:${type}`);
    return keys;
  }, [chapters, paragraphsByChapter, props.attachmentTypes]);

  const search = useWorkSearch(docId, props.open, openText, order);
  const [replacement, setReplacement] = useState("");
  const [active, setActive] = useState(-1);
  const [busy, setBusy] = useState(false);
  const [preview, setPreview] = useState<{ hits: SearchHit[] | null } | null>(null);
  const [lastOutcome, setLastOutcome] = useState<ReplaceOutcome | null>(null);
  const hits = search.results?.hits ?? [];
  const activeIndex = active < hits.length ? active : hits.length - 1;

  // Each Ctrl+Shift+F puts the focus in the query, with the editor's selection as the query.
  const field = useSeededField(props.focusSeq, props.initialQuery, search.setQuery);

  const labels: HitLabels = {
    group: (hit) =>
      hit.kind === "attachment"
        ? props.attachmentName(hit.attachmentType ?? "")
        : (chapters?.find((chapter) => chapter.id === hit.chapterId)?.title ?? ""),
    text: (hit) => {
      if (hit.kind === "attachment") return "";
      const paragraphs = paragraphsByChapter?.[hit.chapterId ?? ""] ?? [];
      const index = paragraphs.findIndex((paragraph) => paragraph.id === hit.paragraphId);
      return paragraphs[index]?.name || t("sidebar.paragraphN", { n: index + 1 });
    },
    older: (hit) =>
      !hit.unsaved && search.options.everyVersion === true && storedText(docId, hit)?.id !== hit.draftId,
  };

  const { query, options } = search.foundFor;
  const canReplace = !options.everyVersion && !busy && search.status === "done";
  const dirtyTarget = openText && openText.content !== openText.saved ? openText.key : null;

  const undo = async (outcome: ReplaceOutcome) => {
    setLastOutcome(null);
    try {
      const restored = await undoReplace(docId, outcome.texts);
      const kept = outcome.texts.length - restored;
      showToast(kept === 0 ? t("search.undone") : t("search.undonePartly", { restored, kept }));
    } catch (error) {
      console.error("[undoReplace]", error);
      showErrorToast(t("search.undoFailed"));
    }
    search.refresh();
  };
  const afterReplace = (outcome: ReplaceOutcome) => {
    setLastOutcome(outcome);
    showActionToast(replacedMessage(outcome), { label: t("search.undo"), run: () => void undo(outcome) });
    search.refresh();
  };
  const failed = (error: unknown) => {
    if (error instanceof StaleHitError) showToast(t("search.stale"));
    else showErrorToast(failureText(error, "error.operationFailed"));
    search.refresh();
  };

  const replaceOne = async () => {
    const hit = hits[activeIndex];
    if (!hit || !canReplace) return;
    setBusy(true);
    try {
      if (hit.unsaved && !(await props.saveOpenText())) return;
      afterReplace(await replaceHit(docId, hit, replacement));
    } catch (error) {
      failed(error);
    } finally {
      setBusy(false);
    }
  };

  // The preview lists every hit: a list cut at the limit is asked for whole.
  const openPreview = async () => {
    if (!canReplace || !search.results || search.results.total === 0) return;
    if (!search.results.truncated) {
      setPreview({ hits });
      return;
    }
    setPreview({ hits: null });
    try {
      const all = await searchWork(docId, query, options, search.results.total);
      setPreview({ hits: withUnsavedText(all, openText, query, options, order).hits });
    } catch (error) {
      setPreview(null);
      failed(error);
    }
  };
  const replaceAll = async () => {
    const listed = preview?.hits;
    if (!listed) return;
    setBusy(true);
    try {
      if (dirtyTarget && listed.some((hit) => hit.unsaved) && !(await props.saveOpenText())) return;
      afterReplace(await replaceHits(docId, listed, query, replacement, options));
    } catch (error) {
      failed(error);
    } finally {
      setBusy(false);
      setPreview(null);
    }
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (event.key !== "Escape" || isComposing(event)) return;
    event.preventDefault();
    if (preview) {
      if (!busy) setPreview(null);
      return;
    }
    props.onClose();
  };

  const results = search.results;
  const texts = new Set(hits.map(hitTargetKey)).size;
  const summary =
    search.status === "idle"
      ? ""
      : search.status === "failed"
        ? search.error
        : !results
          ? t("search.searching")
          : results.total === 0
            ? t("search.nothingFound")
            : results.truncated
              ? t("search.summaryTruncated", { total: results.total, shown: hits.length })
              : t("search.summary", { total: results.total, texts });

  const queryId = `${ids}-query`;
  const replaceId = `${ids}-replace`;
  return (
    <section
      className="search-panel flex flex-col h-full"
      aria-labelledby={`${ids}-title`}
      onKeyDown={onKeyDown}
    >
      <div className="search-head flex items-center shrink-0">
        <h2 id={`${ids}-title`} className="search-title flex-1 truncate">
          {t("search.title")}
        </h2>
        <IconButton
          icon="close"
          size={16}
          color="var(--muted-fg)"
          className="search-icon-button"
          label={t("search.close")}
          shortcut="Esc"
          onClick={props.onClose}
        />
      </div>
      <div className="search-fields shrink-0">
        <label htmlFor={queryId} className="search-label text-xs text-muted">
          {t("search.find")}
        </label>
        <input
          id={queryId}
          ref={field}
          className="search-field"
          data-f6-target=""
          type="text"
          autoComplete="off"
          spellCheck={false}
          maxLength={QUERY_MAX_LENGTH}
          value={search.query}
          onChange={(event) => {
            search.setQuery(event.target.value);
            setActive(-1);
            setLastOutcome(null);
          }}
        />
        <label htmlFor={replaceId} className="search-label text-xs text-muted">
          {t("search.replaceWith")}
        </label>
        <input
          id={replaceId}
          className="search-field"
          type="text"
          autoComplete="off"
          spellCheck={false}
          value={replacement}
          onChange={(event) => setReplacement(event.target.value)}
        />
        <div className="search-options flex flex-col">
          {(
            [
              ["caseSensitive", "search.caseSensitive"],
              ["wholeWord", "search.wholeWord"],
              ["everyVersion", "search.everyVersion"],
            ] as const
          ).map(([name, label]) => (
            <label key={name} className="search-option text-xs">
              <input
                type="checkbox"
                checked={search.options[name] === true}
                onChange={(event) => {
                  search.setOption(name, event.target.checked);
                  setActive(-1);
                }}
              />
              {t(label)}
            </label>
          ))}
        </div>
        <div className="search-actions flex items-center gap-2">
          <Button
            variant="outline"
            size="sm"
            disabled={!canReplace || activeIndex < 0}
            onClick={() => void replaceOne()}
          >
            {t("search.replaceOne")}
          </Button>
          <Button
            variant="primary"
            size="sm"
            disabled={!canReplace || hits.length === 0}
            onClick={() => void openPreview()}
          >
            {t("search.replaceAll")}
          </Button>
        </div>
        {search.options.everyVersion ? (
          <p className="text-xs text-muted">{t("search.olderVersionsFindOnly")}</p>
        ) : null}
      </div>
      <div className="search-summary shrink-0 text-xs text-muted" role="status" aria-live="polite">
        {summary}
      </div>
      {lastOutcome ? (
        <div className="search-undo shrink-0 text-xs flex items-center gap-2">
          <span className="flex-1 min-w-0">{replacedMessage(lastOutcome)}</span>
          <button type="button" className="search-link-button" onClick={() => void undo(lastOutcome)}>
            {t("search.undo")}
          </button>
        </div>
      ) : null}
      <div className="search-body flex-1 min-h-0">
        {hits.length > 0 ? (
          <SearchResultsList
            hits={hits}
            labels={labels}
            active={activeIndex}
            onActive={setActive}
            onOpen={(index) => props.onOpenHit(hits[index], query, options)}
          />
        ) : null}
      </div>
      {preview ? (
        <ReplacePreview
          hits={preview.hits}
          query={query}
          replacement={replacement}
          labels={labels}
          savesFirst={dirtyTarget !== null && (preview.hits ?? []).some((hit) => hit.unsaved)}
          busy={busy}
          onCancel={() => setPreview(null)}
          onConfirm={() => void replaceAll()}
        />
      ) : null}
    </section>
  );
}
