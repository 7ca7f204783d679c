import { useEffect, useMemo, useRef, useState } from "react";
import { useT } from "../../core/i18n/useT";
import { Button } from "../../core/ui/Button";
import { cn } from "../../core/ui/cn";
import { Dialog } from "../../core/ui/Dialog";
import { formatDateTime } from "../../core/ui/format";
import { Icon } from "../../core/ui/Icon";
import { TabContextMenu, type TabMenuState } from "../../core/ui/TabContextMenu";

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
}: DraftTabsProps<V>) {
  const t = useT();
  const ordered = useMemo(() => orderVersions(drafts), [drafts]);
  const [pendingDelete, setPendingDelete] = useState<string | null>(null);
  const [menu, setMenu] = useState<TabMenuState | null>(null);
  const bar = useRef<HTMLDivElement>(null);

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
      <div ref={bar} className="flex draft-tab-bar" style={{ width: "100%" }}>
        {ordered.map((draft, index) => (
          <div
            key={draft.id}
            data-version-tab={index}
            className={cn("tab flex items-center gap-1 tab-row", draft.id === currentDraftId && "active")}
            onClick={() => onSelect(draft)}
          >
            <span>{formatDateTime(draft.timeCreated)}</span>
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
      />
    </>
  );
}
