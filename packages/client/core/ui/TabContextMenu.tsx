import { useEffect, useLayoutEffect, useRef, useState, type RefObject } from "react";
import { useT } from "../i18n/useT";
import { Button } from "./Button";
import { Dialog } from "./Dialog";
import { focusIfPresent } from "./focus";
import { Menu, type MenuAction, type MenuEntry } from "./Menu";
import "./tabs.css";

export type TabMenuAction = "right" | "others";

export interface TabMenuState {
  x: number;
  y: number;
  index: number;
  stage: "menu" | "confirm";
  action: TabMenuAction;
}

interface TabContextMenuProps {
  state: TabMenuState | null;
  total: number;
  noun: string;
  onChange: (state: TabMenuState | null) => void;
  onCloseRight: (index: number) => void;
  onCloseOthers: (index: number) => void;
  // The tab the menu was opened on: the focus goes back there.
  anchor: RefObject<HTMLElement | null>;
  // The menu's name for screen readers.
  label?: string;
  // Choices a tab bar adds above the closing ones.
  items?: readonly MenuAction[];
}

const EDGE_GAP = 8;

// Where a panel opened at the pointer goes so that it stays inside the window.
export function placeInWindow(
  pointer: { x: number; y: number },
  panel: { width: number; height: number },
  window: { width: number; height: number },
): { left: number; top: number } {
  return {
    left: Math.min(pointer.x, Math.max(0, window.width - panel.width - EDGE_GAP)),
    top: Math.min(pointer.y, Math.max(0, window.height - panel.height - EDGE_GAP)),
  };
}

export function tabMenuCounts(total: number, index: number): Record<TabMenuAction, number> {
  return { right: total - index - 1, others: total - 1 };
}

// The right-click menu of a tab bar: the bar's own choices, then close the
// tabs to the right or all the others, each behind a confirmation.
export function TabContextMenu({
  state,
  total,
  noun,
  onChange,
  onCloseRight,
  onCloseOthers,
  anchor,
  label,
  items = [],
}: TabContextMenuProps) {
  const t = useT();
  const panel = useRef<HTMLDivElement>(null);
  const [placed, setPlaced] = useState<{ left: number; top: number } | null>(null);
  const latestChange = useRef(onChange);
  useEffect(() => {
    latestChange.current = onChange;
  });

  const open = state !== null;
  const stage = state?.stage;
  const x = state?.x ?? 0;
  const y = state?.y ?? 0;

  useLayoutEffect(() => {
    const element = panel.current;
    if (stage !== "menu" || !element) {
      setPlaced(null);
      return;
    }
    setPlaced(
      placeInWindow(
        { x, y },
        { width: element.offsetWidth, height: element.offsetHeight },
        { width: window.innerWidth, height: window.innerHeight },
      ),
    );
  }, [stage, x, y]);

  // Captured, so it runs before the clicked element's own handler.
  useEffect(() => {
    if (!open) return;
    const onClick = (event: MouseEvent) => {
      if (event.button !== 0) return;
      const target = event.target instanceof Element ? event.target : null;
      if (panel.current && target && panel.current.contains(target)) return;
      // The confirm button carries out the action itself, then closes.
      if (target?.closest("[data-tab-menu-confirm]")) return;
      latestChange.current(null);
    };
    document.addEventListener("click", onClick, true);
    return () => document.removeEventListener("click", onClick, true);
  }, [open]);

  if (!state) return null;
  const counts = tabMenuCounts(total, state.index);
  const labels: Record<TabMenuAction, string> = {
    right: t("tabMenu.closeRight"),
    others: t("tabMenu.closeOthers"),
  };

  if (state.stage === "confirm") {
    const close = () => onChange(null);
    const body = t(state.action === "right" ? "tabMenu.closeRightConfirm" : "tabMenu.closeOthersConfirm", {
      count: counts[state.action],
      noun,
    });
    return (
      <Dialog open title={labels[state.action]} onClose={close}>
        <p style={{ margin: "8px 0 16px" }}>{body}</p>
        <div className="flex justify-end gap-2">
          <Button variant="ghost" size="sm" onClick={close}>
            {t("common.cancel")}
          </Button>
          <span data-tab-menu-confirm="">
            <Button
              variant="destructive"
              size="sm"
              onClick={() => {
                if (state.action === "right") onCloseRight(state.index);
                else onCloseOthers(state.index);
                close();
              }}
            >
              {t("common.confirm")}
            </Button>
          </span>
        </div>
      </Dialog>
    );
  }

  const closing: MenuEntry[] = (["right", "others"] as const).map((action) => ({
    label: labels[action],
    disabled: counts[action] <= 0,
    keepOpen: true,
    onSelect: () => {
      // The confirmation gives the focus back to the tab when it closes.
      focusIfPresent(anchor.current);
      onChange({ ...state, stage: "confirm", action });
    },
  }));

  return (
    <Menu
      panelRef={panel}
      anchor={anchor}
      label={label}
      className="tab-menu"
      // The captured click listener above closes it on outside clicks.
      maskClassName={null}
      style={{ left: placed?.left ?? state.x, top: placed?.top ?? state.y }}
      onClose={() => onChange(null)}
      entries={[...items, ...(items.length > 0 ? [{ separator: true } as const] : []), ...closing]}
    />
  );
}
