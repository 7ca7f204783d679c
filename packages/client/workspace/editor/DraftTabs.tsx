import { useMemo, useRef, useState } from "react";
import { useT } from "../../core/i18n/useT";
import { Button } from "../../core/ui/Button";
import { Dialog } from "../../core/ui/Dialog";
import type { MenuAction } from "../../core/ui/Menu";
import { TabContextMenu, type TabMenuState } from "../../core/ui/TabContextMenu";
import { tabElementId, TabStrip } from "../../core/ui/TabStrip";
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
  // Ids of the tabs, and of the panel (the text) they control.
  idBase: string;
  panelId: string;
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

// One tab per saved version, newest first, the current one marked; right-click
// (or Shift+F10) compares it or closes many at once, Delete closes the
// focused one.
export function DraftTabs<V extends TabVersion>({
  drafts,
  currentDraftId,
  onSelect,
  onDelete,
  onDeleteMany,
  hasMore,
  onExpand,
  idBase,
  panelId,
  onCompare,
}: DraftTabsProps<V>) {
  const t = useT();
  const ordered = useMemo(() => orderVersions(drafts), [drafts]);
  const labels = useMemo(() => versionLabels(drafts), [drafts]);
  const [pendingDelete, setPendingDelete] = useState<string | null>(null);
  const [menu, setMenu] = useState<TabMenuState | null>(null);
  const menuAnchor = useRef<HTMLElement | null>(null);
  // The index of the version a "compare with…" choice is made for.
  const [picking, setPicking] = useState<number | null>(null);
  // Found by its id when asked (after a choice), not read while rendering.
  const tabAt = (index: number) => {
    const version = ordered[index];
    return version ? document.getElementById(tabElementId(idBase, version.id)) : null;
  };

  const compareItems = (index: number): MenuAction[] => {
    if (!onCompare) return [];
    const version = ordered[index];
    const current = ordered.find((draft) => draft.id === currentDraftId);
    return [
      {
        label: t("compare.withCurrent"),
        disabled: !version || !current || version.id === current.id,
        onSelect: () => current && onCompare(version.id, current.id, tabAt(index)),
      },
      {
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
      <TabStrip
        label={t("editor.versions")}
        idBase={idBase}
        panelId={panelId}
        className="flex draft-tab-bar"
        entries={ordered.map((draft, index) => ({
          key: draft.id,
          label: labels.get(draft.id),
          mark:
            draft.id === currentDraftId ? (
              <span className="version-current-mark">{t("drafts.current")}</span>
            ) : undefined,
          selected: draft.id === currentDraftId,
          attributes: { "data-version-tab": index },
        }))}
        onSelect={(_key, index) => onSelect(ordered[index])}
        onClose={(key) => setPendingDelete(key)}
        onMenu={(key, index, at) => {
          menuAnchor.current = document.getElementById(tabElementId(idBase, key));
          setMenu({ x: at.x, y: at.y, index, stage: "menu", action: "right" });
        }}
        after={
          hasMore ? (
            <button
              type="button"
              className="tab flex items-center tab-more"
              style={{ letterSpacing: 1 }}
              aria-label={t("editor.showAllVersions")}
              title={t("editor.showAllVersions")}
              onClick={onExpand}
            >
              …
            </button>
          ) : null
        }
      />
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
        anchor={menuAnchor}
        label={t("editor.versions")}
        onChange={setMenu}
        onCloseRight={(index) => deleteMany(idsToClose(ordered, index, "right"))}
        onCloseOthers={(index) => deleteMany(idsToClose(ordered, index, "others"))}
        items={menu ? compareItems(menu.index) : undefined}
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
          onClose={() => setPicking(null)}
        />
      ) : null}
    </>
  );
}
