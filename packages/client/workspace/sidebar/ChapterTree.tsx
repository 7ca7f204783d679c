import { useT } from "../../core/i18n/useT";
import { cn } from "../../core/ui/cn";
import { Icon } from "../../core/ui/Icon";
import { Input } from "../../core/ui/Input";
import type { Chapter, Paragraph } from "../../data/types";
import { CreateInput } from "./CreateInput";
import { iconSize, type SidebarCounts } from "./counts";
import { MenuButton, RowMenu, type RowMenuItem } from "./RowMenu";
import type { SidebarActions, SidebarUiState } from "./sidebarState";

interface ChapterTreeProps {
  chapters: readonly Chapter[];
  paragraphsByChapter: Record<string, readonly Paragraph[] | undefined>;
  counts: SidebarCounts;
  ui: SidebarUiState;
  actions: SidebarActions;
  selectedParagraphId: string | null;
  viewingChapterId: string | null;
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

function Count({ n }: { n: number }) {
  const t = useT();
  return <span className="row-count">{t("sidebar.wordCount", { n })}</span>;
}

export function ChapterTree(props: ChapterTreeProps) {
  const t = useT();
  const { chapters, paragraphsByChapter, counts, ui, actions } = props;
  return (
    <>
      {chapters.map((chapter, i) => {
        const expanded = ui.expanded.has(chapter.id);
        const renaming = ui.chapterRename?.chapterId === chapter.id;
        const menuOpen = ui.rowMenu?.kind === "chapter" && ui.rowMenu.chapterId === chapter.id;
        const chapterCount = counts.chapters[chapter.id];
        const paragraphs = paragraphsByChapter[chapter.id] ?? [];
        return (
          <div key={chapter.id} className="chapter-block" data-chapter-id={chapter.id}>
            <div
              className={cn(
                "sidebar-row chapter-row relative",
                props.viewingChapterId === chapter.id && "active-node",
              )}
            >
              <span
                role="button"
                aria-label="toggle"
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
                  focus
                  onChange={(text) => actions.setChapterRenameText(text)}
                  onEnter={actions.commitChapterRename}
                  onBlur={actions.commitChapterRename}
                />
              ) : (
                <>
                  <span
                    className="chapter-title font-medium truncate flex-1"
                    onClick={() => {
                      actions.toggleExpanded(chapter.id);
                      actions.onSelectChapter(chapter.id);
                    }}
                  >
                    {chapter.title}
                  </span>
                  {chapterCount?.loaded ? <Count n={chapterCount.count} /> : null}
                  <MenuButton
                    size={26}
                    label="chapter menu"
                    onClick={() => actions.toggleRowMenu({ kind: "chapter", chapterId: chapter.id })}
                  />
                  {menuOpen ? (
                    <RowMenu
                      onClose={actions.closeRowMenu}
                      items={rowMenuItems(t, i, chapters.length, t("sidebar.deleteChapter"), {
                        move: (by) => actions.moveChapter(i, by),
                        rename: () => actions.startChapterRename(chapter.id, chapter.title),
                        remove: () =>
                          actions.askDelete({ kind: "chapter", chapterId: chapter.id, name: chapter.title }),
                      }).map((item) => closing(item, actions.closeRowMenu))}
                    />
                  ) : null}
                </>
              )}
            </div>
            {expanded ? (
              <div className="paragraph-block">
                {paragraphs.map((paragraph, j) => (
                  <ParagraphRow
                    key={paragraph.id}
                    chapterId={chapter.id}
                    paragraph={paragraph}
                    index={j}
                    total={paragraphs.length}
                    count={counts.paragraphs[paragraph.id]}
                    selected={props.selectedParagraphId === paragraph.id}
                    ui={ui}
                    actions={actions}
                  />
                ))}
                <CreateInput
                  open={ui.newParagraph?.chapterId === chapter.id}
                  text={ui.newParagraph?.chapterId === chapter.id ? ui.newParagraph.text : ""}
                  label={t("sidebar.newParagraph")}
                  creating={ui.creatingParagraph}
                  onOpen={() => actions.openNewParagraph(chapter.id)}
                  onText={actions.setNewParagraphText}
                  onCreate={actions.createParagraph}
                  onLeave={() => actions.leaveNewParagraph(chapter.id)}
                />
              </div>
            ) : null}
          </div>
        );
      })}
    </>
  );
}

function closing(item: RowMenuItem, close: () => void): RowMenuItem {
  if (item.sep) return item;
  return {
    ...item,
    onClick: () => {
      close();
      item.onClick();
    },
  };
}

interface ParagraphRowProps {
  chapterId: string;
  paragraph: Paragraph;
  index: number;
  total: number;
  count: number | undefined;
  selected: boolean;
  ui: SidebarUiState;
  actions: SidebarActions;
}

function ParagraphRow({
  chapterId,
  paragraph,
  index,
  total,
  count,
  selected,
  ui,
  actions,
}: ParagraphRowProps) {
  const t = useT();
  const label = paragraphLabel(paragraph, index, t);
  const renaming = ui.paragraphRename?.paragraphId === paragraph.id;
  const menuOpen = ui.rowMenu?.kind === "paragraph" && ui.rowMenu.paragraphId === paragraph.id;
  return (
    <div
      className={cn("sidebar-row paragraph-row relative", selected && "active-node")}
      data-paragraph-id={paragraph.id}
    >
      {renaming ? (
        <Input
          className="text-sm sidebar-input flex-1"
          value={ui.paragraphRename?.text ?? ""}
          focus
          onChange={actions.setParagraphRenameText}
          onEnter={actions.commitParagraphRename}
          onBlur={actions.commitParagraphRename}
        />
      ) : (
        <>
          <span
            className="paragraph-label truncate flex-1"
            onClick={() => actions.onSelectParagraph(chapterId, paragraph.id)}
          >
            {label}
          </span>
          {count !== undefined ? <Count n={count} /> : null}
          <MenuButton
            size={26}
            label="paragraph menu"
            onClick={() => actions.toggleRowMenu({ kind: "paragraph", chapterId, paragraphId: paragraph.id })}
          />
          {menuOpen ? (
            <RowMenu
              onClose={actions.closeRowMenu}
              items={rowMenuItems(t, index, total, t("common.delete"), {
                move: (by) => actions.moveParagraph(chapterId, index, by),
                rename: () => actions.startParagraphRename(chapterId, paragraph.id, paragraph.name),
                remove: () =>
                  actions.askDelete({ kind: "paragraph", chapterId, paragraphId: paragraph.id, name: label }),
              }).map((item) => closing(item, actions.closeRowMenu))}
            />
          ) : null}
        </>
      )}
    </div>
  );
}
