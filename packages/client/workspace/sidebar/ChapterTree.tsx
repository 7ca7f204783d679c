import { useEffect, useId, useRef, type KeyboardEvent } from "react";
import { useT } from "../../core/i18n/useT";
import { cn } from "../../core/ui/cn";
import { Icon } from "../../core/ui/Icon";
import { Input } from "../../core/ui/Input";
import { isContextMenuKey } from "../../core/ui/roving";
import { useFocusRescue } from "../../core/ui/useFocusRescue";
import type { Chapter, Paragraph } from "../../data/types";
import { CreateInput } from "./CreateInput";
import { iconSize, type SidebarCounts } from "./counts";
import { RowActions, type RowMenuItem } from "./RowMenu";
import {
  addParagraphKey,
  chapterKey,
  paragraphKey,
  type SidebarActions,
  type SidebarUiState,
} from "./sidebarState";

interface ChapterTreeProps {
  chapters: readonly Chapter[];
  paragraphsByChapter: Record<string, readonly Paragraph[] | undefined>;
  counts: SidebarCounts;
  ui: SidebarUiState;
  actions: SidebarActions;
  selectedParagraphId: string | null;
  viewingChapterId: string | null;
  // The id of the heading that names the tree.
  labelledBy: string;
}

export function paragraphLabel(paragraph: Paragraph, index: number, t: ReturnType<typeof useT>): string {
  return paragraph.name || t("sidebar.paragraphN", { n: index + 1 });
}

// Entries shared by chapter and paragraph menus: move, rename, then delete.
export function rowMenuItems(
  t: ReturnType<typeof useT>,
  index: number,
  total: number,
  deleteLabel: string,
  on: { move: (by: -1 | 1) => void; rename: () => void; remove: () => void },
): RowMenuItem[] {
  return [
    { label: t("sidebar.moveUp"), icon: "up", disabled: index === 0, onClick: () => on.move(-1) },
    { label: t("sidebar.moveDown"), icon: "down", disabled: index === total - 1, onClick: () => on.move(1) },
    { label: t("sidebar.rename"), icon: "edit", onClick: on.rename },
    { sep: true },
    { label: deleteLabel, icon: "trash", danger: true, onClick: on.remove },
  ];
}

// The tree row Tab reaches: the one the writer last focused while it is
// drawn, else the paragraph being edited, else the chapter shown, else the first.
export function rovingKey(
  held: string | null,
  shown: readonly string[],
  chapters: readonly Chapter[],
  expanded: ReadonlySet<string>,
  selectedParagraph: { chapterId: string; paragraphId: string } | null,
  viewingChapterId: string | null,
): string | null {
  if (held && shown.includes(held)) return held;
  if (selectedParagraph) {
    return expanded.has(selectedParagraph.chapterId)
      ? paragraphKey(selectedParagraph.paragraphId)
      : chapterKey(selectedParagraph.chapterId);
  }
  if (viewingChapterId && chapters.some((chapter) => chapter.id === viewingChapterId)) {
    return chapterKey(viewingChapterId);
  }
  return chapters[0] ? chapterKey(chapters[0].id) : null;
}

function Count({ n, id }: { n: number; id?: string }) {
  const t = useT();
  return (
    <span className="row-count" id={id}>
      {t("sidebar.wordCount", { n })}
    </span>
  );
}

// The chapters and their paragraphs as a tree, one Tab stop: the arrow keys
// move (Right opens a chapter, Left closes it or goes up to it), Enter opens
// what the row shows, F2 renames, Delete deletes and Shift+F10 opens the row's menu.
export function ChapterTree(props: ChapterTreeProps) {
  const t = useT();
  const { chapters, paragraphsByChapter, counts, ui, actions } = props;
  const tree = useRef<HTMLDivElement>(null);
  const idBase = useId();

  const selection = (() => {
    if (!props.selectedParagraphId) return null;
    for (const chapter of chapters) {
      if (paragraphsByChapter[chapter.id]?.some((paragraph) => paragraph.id === props.selectedParagraphId)) {
        return { chapterId: chapter.id, paragraphId: props.selectedParagraphId };
      }
    }
    return null;
  })();
  const shownKeys = chapters.flatMap((chapter) =>
    ui.expanded.has(chapter.id)
      ? [
          chapterKey(chapter.id),
          ...(paragraphsByChapter[chapter.id] ?? []).map((paragraph) => paragraphKey(paragraph.id)),
          addParagraphKey(chapter.id),
        ]
      : [chapterKey(chapter.id)],
  );
  const roving = rovingKey(ui.focusKey, shownKeys, chapters, ui.expanded, selection, props.viewingChapterId);

  // A row asked for (a chapter just created) takes the focus once drawn.
  useEffect(() => {
    if (!ui.pendingFocus) return;
    const row = tree.current?.querySelector<HTMLElement>(`[data-tree-key="${CSS.escape(ui.pendingFocus)}"]`);
    if (!row) return;
    row.focus();
    actions.focusDone();
  });

  // A rename or a new paragraph's field that closes gives the focus back to the tree.
  useFocusRescue(tree, () => tree.current?.querySelector('[role="treeitem"][tabindex="0"]'));

  const rowsOf = () => Array.from(tree.current?.querySelectorAll<HTMLElement>('[role="treeitem"]') ?? []);

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const row = event.target as HTMLElement;
    if (row.getAttribute("role") !== "treeitem") return;
    const key = row.dataset.treeKey ?? "";
    const [kind, id] = [key.slice(0, key.indexOf(":")), key.slice(key.indexOf(":") + 1)];
    const rows = rowsOf();
    const index = rows.indexOf(row);
    const parent =
      kind === "c" ? null : row.closest(".chapter-block")?.querySelector<HTMLElement>('[role="treeitem"]');
    const go = (target: HTMLElement | null | undefined) => {
      event.preventDefault();
      target?.focus();
    };
    const chapterIndex = chapters.findIndex((chapter) => chapter.id === id);
    const paragraphOf = () => {
      const chapterId = row.closest<HTMLElement>(".chapter-block")?.dataset.chapterId ?? "";
      const paragraphs = paragraphsByChapter[chapterId] ?? [];
      const position = paragraphs.findIndex((paragraph) => paragraph.id === id);
      return { chapterId, paragraph: paragraphs[position], position };
    };

    if (isContextMenuKey(event)) {
      event.preventDefault();
      row.querySelector<HTMLElement>("[data-row-menu]")?.click();
      return;
    }
    switch (event.key) {
      case "ArrowDown":
        return go(rows[index + 1]);
      case "ArrowUp":
        return go(rows[index - 1]);
      case "Home":
        return go(rows[0]);
      case "End":
        return go(rows[rows.length - 1]);
      case "ArrowRight":
        if (kind !== "c") return;
        event.preventDefault();
        if (!ui.expanded.has(id)) actions.expand(id);
        else rows[index + 1]?.focus();
        return;
      case "ArrowLeft":
        if (kind === "c" && ui.expanded.has(id)) {
          event.preventDefault();
          actions.toggleExpanded(id);
          return;
        }
        return go(parent);
      case "Enter":
      case " ":
        event.preventDefault();
        if (kind === "c") {
          actions.toggleExpanded(id);
          actions.onSelectChapter(id);
        } else if (kind === "p") {
          actions.onSelectParagraph(paragraphOf().chapterId, id);
        } else {
          actions.openNewParagraph(id);
        }
        return;
      case "F2":
        event.preventDefault();
        if (kind === "c" && chapterIndex >= 0) actions.startChapterRename(id, chapters[chapterIndex].title);
        if (kind === "p") {
          const { chapterId, paragraph } = paragraphOf();
          if (paragraph) actions.startParagraphRename(chapterId, id, paragraph.name);
        }
        return;
      case "Delete":
        event.preventDefault();
        if (kind === "c" && chapterIndex >= 0) {
          actions.askDelete({ kind: "chapter", chapterId: id, name: chapters[chapterIndex].title });
        }
        if (kind === "p") {
          const { chapterId, paragraph, position } = paragraphOf();
          if (paragraph) {
            const name = paragraphLabel(paragraph, position, t);
            actions.askDelete({ kind: "paragraph", chapterId, paragraphId: id, name });
          }
        }
        return;
    }
  };

  return (
    <div
      ref={tree}
      role="tree"
      aria-labelledby={props.labelledBy}
      className="chapter-tree"
      onKeyDown={onKeyDown}
    >
      {chapters.map((chapter, i) => {
        const key = chapterKey(chapter.id);
        const expanded = ui.expanded.has(chapter.id);
        const renaming = ui.chapterRename?.chapterId === chapter.id;
        const menuOpen = ui.rowMenu?.kind === "chapter" && ui.rowMenu.chapterId === chapter.id;
        const chapterCount = counts.chapters[chapter.id];
        const paragraphs = paragraphsByChapter[chapter.id] ?? [];
        const viewing = props.viewingChapterId === chapter.id;
        const titleId = `${idBase}-c${i}`;
        const countId = `${titleId}-count`;
        return (
          // Each row is a tree item of its own, its level given outright: a
          // chapter's name is then its title alone, not its paragraphs' too.
          <div key={chapter.id} role="none" className="chapter-block" data-chapter-id={chapter.id}>
            <div
              role="treeitem"
              aria-level={1}
              aria-posinset={i + 1}
              aria-setsize={chapters.length}
              aria-expanded={expanded}
              aria-selected={viewing}
              aria-labelledby={chapterCount?.loaded ? `${titleId} ${countId}` : titleId}
              aria-keyshortcuts="F2 Delete Shift+F10"
              tabIndex={roving === key ? 0 : -1}
              data-tree-key={key}
              data-f6-target={roving === key ? "" : undefined}
              className={cn("sidebar-row chapter-row tree-item relative", viewing && "active-node")}
              onFocus={(event) => event.target === event.currentTarget && actions.setFocusKey(key)}
            >
              <span
                aria-hidden="true"
                className="chapter-toggle"
                onClick={() => actions.toggleExpanded(chapter.id)}
              >
                <Icon
                  name={expanded ? "chevronDown" : "chevronRight"}
                  size={iconSize(26)}
                  color="var(--muted-fg)"
                />
              </span>
              {renaming ? (
                <Input
                  className="text-sm sidebar-input flex-1"
                  value={ui.chapterRename?.text ?? ""}
                  label={t("sidebar.rename")}
                  focus
                  onChange={(text) => actions.setChapterRenameText(text)}
                  onEnter={actions.commitChapterRename}
                  onBlur={actions.commitChapterRename}
                />
              ) : (
                <>
                  <span
                    id={titleId}
                    className="chapter-title font-medium truncate flex-1"
                    onClick={() => {
                      actions.toggleExpanded(chapter.id);
                      actions.onSelectChapter(chapter.id);
                    }}
                  >
                    {chapter.title}
                  </span>
                  {chapterCount?.loaded ? <Count n={chapterCount.count} id={countId} /> : null}
                  <RowActions
                    size={26}
                    label={t("common.actionsFor", { name: chapter.title })}
                    tabbable={roving === key}
                    open={menuOpen}
                    onToggle={() => actions.toggleRowMenu({ kind: "chapter", chapterId: chapter.id })}
                    onClose={actions.closeRowMenu}
                    items={rowMenuItems(t, i, chapters.length, t("sidebar.deleteChapter"), {
                      move: (by) => actions.moveChapter(i, by),
                      rename: () => actions.startChapterRename(chapter.id, chapter.title),
                      remove: () =>
                        actions.askDelete({ kind: "chapter", chapterId: chapter.id, name: chapter.title }),
                    })}
                  />
                </>
              )}
            </div>
            {expanded ? (
              <div role="none" className="paragraph-block">
                {paragraphs.map((paragraph, j) => (
                  <ParagraphRow
                    key={paragraph.id}
                    idBase={`${titleId}-p${j}`}
                    chapterId={chapter.id}
                    paragraph={paragraph}
                    index={j}
                    total={paragraphs.length}
                    count={counts.paragraphs[paragraph.id]}
                    selected={props.selectedParagraphId === paragraph.id}
                    tabbable={roving === paragraphKey(paragraph.id)}
                    ui={ui}
                    actions={actions}
                  />
                ))}
                <CreateInput
                  open={ui.newParagraph?.chapterId === chapter.id}
                  text={ui.newParagraph?.chapterId === chapter.id ? ui.newParagraph.text : ""}
                  label={t("sidebar.newParagraph")}
                  creating={ui.creatingParagraph}
                  tree={{
                    treeKey: addParagraphKey(chapter.id),
                    level: 2,
                    position: paragraphs.length + 1,
                    size: paragraphs.length + 1,
                    tabbable: roving === addParagraphKey(chapter.id),
                    onFocus: () => actions.setFocusKey(addParagraphKey(chapter.id)),
                  }}
                  onOpen={() => actions.openNewParagraph(chapter.id)}
                  onText={actions.setNewParagraphText}
                  onCreate={actions.createParagraph}
                  onLeave={() => actions.leaveNewParagraph(chapter.id)}
                  onCancel={actions.closeNewParagraph}
                />
              </div>
            ) : null}
          </div>
        );
      })}
    </div>
  );
}

interface ParagraphRowProps {
  idBase: string;
  chapterId: string;
  paragraph: Paragraph;
  index: number;
  total: number;
  count: number | undefined;
  selected: boolean;
  tabbable: boolean;
  ui: SidebarUiState;
  actions: SidebarActions;
}

function ParagraphRow({
  idBase,
  chapterId,
  paragraph,
  index,
  total,
  count,
  selected,
  tabbable,
  ui,
  actions,
}: ParagraphRowProps) {
  const t = useT();
  const label = paragraphLabel(paragraph, index, t);
  const renaming = ui.paragraphRename?.paragraphId === paragraph.id;
  const menuOpen = ui.rowMenu?.kind === "paragraph" && ui.rowMenu.paragraphId === paragraph.id;
  const key = paragraphKey(paragraph.id);
  const countId = `${idBase}-count`;
  return (
    <div
      role="treeitem"
      aria-level={2}
      aria-posinset={index + 1}
      // The "+ New paragraph…" row counts among them.
      aria-setsize={total + 1}
      aria-selected={selected}
      aria-labelledby={count !== undefined ? `${idBase} ${countId}` : idBase}
      aria-keyshortcuts="F2 Delete Shift+F10"
      tabIndex={tabbable ? 0 : -1}
      data-tree-key={key}
      data-f6-target={tabbable ? "" : undefined}
      className={cn("sidebar-row paragraph-row tree-item relative", selected && "active-node")}
      data-paragraph-id={paragraph.id}
      onFocus={(event) => event.target === event.currentTarget && actions.setFocusKey(key)}
    >
      {renaming ? (
        <Input
          className="text-sm sidebar-input flex-1"
          value={ui.paragraphRename?.text ?? ""}
          label={t("sidebar.rename")}
          focus
          onChange={actions.setParagraphRenameText}
          onEnter={actions.commitParagraphRename}
          onBlur={actions.commitParagraphRename}
        />
      ) : (
        <>
          <span
            id={idBase}
            className="paragraph-label truncate flex-1"
            onClick={() => actions.onSelectParagraph(chapterId, paragraph.id)}
          >
            {label}
          </span>
          {count !== undefined ? <Count n={count} id={countId} /> : null}
          <RowActions
            size={26}
            label={t("common.actionsFor", { name: label })}
            tabbable={tabbable}
            open={menuOpen}
            onToggle={() =>
              actions.toggleRowMenu({ kind: "paragraph", chapterId, paragraphId: paragraph.id })
            }
            onClose={actions.closeRowMenu}
            items={rowMenuItems(t, index, total, t("common.delete"), {
              move: (by) => actions.moveParagraph(chapterId, index, by),
              rename: () => actions.startParagraphRename(chapterId, paragraph.id, paragraph.name),
              remove: () =>
                actions.askDelete({ kind: "paragraph", chapterId, paragraphId: paragraph.id, name: label }),
            })}
          />
        </>
      )}
    </div>
  );
}
