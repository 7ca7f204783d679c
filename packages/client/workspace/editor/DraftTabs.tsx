import { useEffect, useId, useMemo, useRef, useState } from "react";
import { useT } from "../../core/i18n/useT";
import { Button } from "../../core/ui/Button";
import { cn } from "../../core/ui/cn";
import { Dialog } from "../../core/ui/Dialog";
import { Icon } from "../../core/ui/Icon";
import { TabContextMenu, type TabMenuItem, type TabMenuState } from "../../core/ui/TabContextMenu";
import { versionLabels } from "../../data/draft/versionLabels";
import { VersionPicker } from "./compare/VersionPicker";

export interface TabVersion {
  id: string;
  content: string;
  timeCreated: string;
}

interface DraftTabsProps<V extends TabVersion> {
  drafts: readonly V[];
  currentDraftId: string;
  onSelect: (draft: V) => void;
  onDelete: (draftId: string) => void;
  onDeleteMany?: (draftIds: string[]) => void;
  hasMore: boolean;
  onExpand: () => void;
  // Opens the comparison of two versions: the changes lead from the first to
  // the second; the tab the writer came from gets the keyboard back.
  onCompare?: (fromId: string, toId: string, tab: HTMLElement | null) => void;
}

// Newest first; the date-time texts sort as text.
export function orderVersions<V extends TabVersion>(drafts: readonly V[]): V[] {
  return [...drafts].sort((a, b) =>
    a.timeCreated < b.timeCreated ? 1 : a.timeCreated > b.timeCreated ? -1 : 0,
  );
}

// The ids a tab-menu action removes, in the displayed order.
export function idsToClose(
  ordered: readonly TabVersion[],
  index: number,
  action: "right" | "others",
): string[] {
  return ordered.filter((_, i) => (action === "right" ? i > index : i !== index)).map((draft) => draft.id);
}

// One tab per saved version, newest first; right-click closes many at once.
export function DraftTabs<V extends TabVersion>({
  drafts,
  currentDraftId,
  onSelect,
  onDelete,
  onDeleteMany,
  hasMore,
  onExpand,
  onCompare,
}: DraftTabsProps<V>) {
  const t = useT();
  const ordered = useMemo(() => orderVersions(drafts), [drafts]);
  const labels = useMemo(() => versionLabels(drafts), [drafts]);
  const [pendingDelete, setPendingDelete] = useState<string | null>(null);
  const [menu, setMenu] = useState<TabMenuState | null>(null);
  // The index of the version a "compare with…" choice is made for.
  const [picking, setPicking] = useState<number | null>(null);
  const bar = useRef<HTMLDivElement>(null);
  // Found by the bar's id when asked (after a choice), not read while rendering.
  const barId = useId();
  const tabAt = (index: number) =>
    document.getElementById(barId)?.querySelector<HTMLElement>(`[data-version-tab="${index}"]`) ?? null;

  useEffect(() => {
    const onContextMenu = (event: MouseEvent) => {
      const target = event.target instanceof Element ? event.target : null;
      const tab = target?.closest("[data-version-tab]");
      if (!tab || !bar.current?.contains(tab) || !tab.closest(".draft-tab-bar")) return;
      event.preventDefault();
      const index = Number(tab.getAttribute("data-version-tab"));
      setMenu({ x: event.clientX, y: event.clientY, index, stage: "menu", action: "right" });
    };
    document.addEventListener("contextmenu", onContextMenu);
    return () => document.removeEventListener("contextmenu", onContextMenu);
  }, []);

  // A tab's menu from the keyboard (the menu key or Shift+F10) opens under it.
  const openMenuFromKeyboard = (index: number, tab: HTMLElement) => {
    const box = tab.getBoundingClientRect();
    setMenu({ x: box.left, y: box.bottom, index, stage: "menu", action: "right" });
  };

  const compareItems = (index: number): TabMenuItem[] => {
    if (!onCompare) return [];
    const version = ordered[index];
    const current = ordered.find((draft) => draft.id === currentDraftId);
    return [
      {
        key: "compare-current",
        label: t("compare.withCurrent"),
        disabled: !version || !current || version.id === current.id,
        onSelect: () => current && onCompare(version.id, current.id, tabAt(index)),
      },
      {
        key: "compare-other",
        label: t("compare.withOther"),
        disabled: ordered.length < 2,
        onSelect: () => setPicking(index),
      },
    ];
  };

  const deleteMany = (ids: string[]) => {
    if (ids.length === 0) return;
    if (onDeleteMany) onDeleteMany(ids);
    else ids.forEach((id) => onDelete(id));
  };

  if (ordered.length === 0) {
    return (
      <div
        className="text-xs text-muted"
        style={{ padding: "4px 16px", borderBottom: "1px solid var(--border)" }}
      >
        {t("drafts.noHistory")}
      </div>
    );
  }

  return (
    <>
      <div ref={bar} id={barId} className="flex draft-tab-bar" style={{ width: "100%" }}>
        {ordered.map((draft, index) => (
          <div
            key={draft.id}
            data-version-tab={index}
            className={cn("tab flex items-center gap-1 tab-row", draft.id === currentDraftId && "active")}
            tabIndex={0}
            onClick={() => onSelect(draft)}
            onKeyDown={(event) => {
              if (event.target !== event.currentTarget) return;
              if (event.key === "Enter" || event.key === " ") {
                event.preventDefault();
                onSelect(draft);
              } else if (event.key === "ContextMenu" || (event.key === "F10" && event.shiftKey)) {
                event.preventDefault();
                openMenuFromKeyboard(index, event.currentTarget);
              }
            }}
          >
            <span>{labels.get(draft.id)}</span>
            {draft.id === currentDraftId ? (
              <span className="version-current-mark">{t("drafts.current")}</span>
            ) : null}
            <span
              role="button"
              aria-label={t("drafts.deleteTitle")}
              className="tab-close"
              onClick={(event) => {
                event.stopPropagation();
                setPendingDelete(draft.id);
              }}
            >
              <Icon name="close" size={14} color="var(--muted-fg)" />
            </span>
          </div>
        ))}
        {hasMore ? (
          <div className="tab flex items-center tab-more" style={{ letterSpacing: 1 }} onClick={onExpand}>
            …
          </div>
        ) : null}
      </div>
      <Dialog
        open={pendingDelete !== null}
        title={t("drafts.deleteTitle")}
        onClose={() => setPendingDelete(null)}
      >
        <p style={{ margin: "8px 0 16px" }}>{t("drafts.deleteConfirm")}</p>
        <div className="flex justify-end gap-2">
          <Button variant="ghost" size="sm" onClick={() => setPendingDelete(null)}>
            {t("common.cancel")}
          </Button>
          <Button
            variant="destructive"
            size="sm"
            onClick={() => {
              if (pendingDelete !== null) onDelete(pendingDelete);
              setPendingDelete(null);
            }}
          >
            {t("common.delete")}
          </Button>
        </div>
      </Dialog>
      <TabContextMenu
        state={menu}
        total={ordered.length}
        noun={t("tabMenu.nounDraft")}
        onChange={setMenu}
        onCloseRight={(index) => deleteMany(idsToClose(ordered, index, "right"))}
        onCloseOthers={(index) => deleteMany(idsToClose(ordered, index, "others"))}
        items={menu ? compareItems(menu.index) : undefined}
        returnFocus={menu ? () => tabAt(menu.index)?.focus() : undefined}
      />
      {picking !== null && ordered[picking] && onCompare ? (
        <VersionPicker
          versions={ordered.filter((_, index) => index !== picking)}
          labels={labels}
          currentId={currentDraftId}
          onPick={(other) => {
            const chosen = ordered[picking];
            const tab = tabAt(picking);
            setPicking(null);
            // The changes lead from the older of the two to the newer.
            const [from, to] = chosen.timeCreated < other.timeCreated ? [chosen, other] : [other, chosen];
            onCompare(from.id, to.id, tab);
          }}
          onClose={() => {
            tabAt(picking)?.focus();
            setPicking(null);
          }}
        />
      ) : null}
    </>
  );
}
