import { useRef, useState, type KeyboardEvent, type ReactNode } from "react";
import { cn } from "./cn";
import { Icon } from "./Icon";
import { isContextMenuKey, moveIndex } from "./roving";
import { useFocusRescue } from "./useFocusRescue";

export interface TabEntry {
  key: string;
  label: ReactNode;
  // Drawn after the label (a "current" mark, say), and read with it.
  mark?: ReactNode;
  selected: boolean;
  // Extra attributes of the tab element (data-* markers for tests and menus).
  attributes?: Record<string, string | number>;
}

interface TabStripProps {
  // The name of the tab list, read by screen readers.
  label: string;
  entries: readonly TabEntry[];
  // The ids of the tabs start with it; the panel they control has `panelId`.
  idBase: string;
  panelId: string;
  className?: string;
  tabClassName?: string;
  onSelect: (key: string, index: number) => void;
  // Set when tabs can be closed: by the Delete key, or by the mouse on the ✕ mark.
  onClose?: (key: string, index: number) => void;
  // The tab menu, by right click or by Shift+F10 or the context-menu key.
  onMenu?: (key: string, index: number, at: { x: number; y: number }) => void;
  // Drawn after the tabs, inside the same scrolling bar.
  after?: ReactNode;
}

export function tabElementId(idBase: string, key: string): string {
  return `${idBase}-tab-${key.replace(/\s/g, "_")}`;
}

// A row of tabs, one tab stop for the whole row: the arrow keys, Home and End
// move between the tabs (scrolling the bar to the one reached), Enter or
// Space chooses, Delete closes and Shift+F10 opens the tab menu.
export function TabStrip({
  label,
  entries,
  idBase,
  panelId,
  className,
  tabClassName = "tab flex items-center gap-1 tab-row",
  onSelect,
  onClose,
  onMenu,
  after,
}: TabStripProps) {
  const bar = useRef<HTMLDivElement>(null);
  const [focusKey, setFocusKey] = useState<string | null>(null);
  const selectedIndex = entries.findIndex((entry) => entry.selected);
  const focusIndex = entries.findIndex((entry) => entry.key === focusKey);
  const rovingIndex = focusIndex >= 0 ? focusIndex : Math.max(0, selectedIndex);

  // A closed tab's focus goes to the tab now chosen.
  useFocusRescue(bar, () => bar.current?.querySelector('[role="tab"][tabindex="0"]'));

  const focusTab = (index: number) => {
    const key = entries[index]?.key;
    if (key === undefined) return;
    setFocusKey(key);
    document.getElementById(tabElementId(idBase, key))?.focus();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>, key: string, index: number) => {
    if (isContextMenuKey(event)) {
      if (!onMenu) return;
      event.preventDefault();
      const box = event.currentTarget.getBoundingClientRect();
      onMenu(key, index, { x: box.left, y: box.bottom });
      return;
    }
    if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      onSelect(key, index);
      return;
    }
    if (event.key === "Delete" && onClose) {
      event.preventDefault();
      onClose(key, index);
      return;
    }
    const next = moveIndex(event.key, index, entries.length, "horizontal");
    if (next === null) return;
    event.preventDefault();
    focusTab(next);
  };

  return (
    <div ref={bar} className={className} style={{ width: "100%" }}>
      <div role="tablist" aria-label={label} className="flex tab-list">
        {entries.map((entry, index) => (
          <div
            key={entry.key}
            {...entry.attributes}
            id={tabElementId(idBase, entry.key)}
            role="tab"
            aria-selected={entry.selected}
            aria-controls={panelId}
            aria-keyshortcuts={onClose ? "Delete" : undefined}
            tabIndex={index === rovingIndex ? 0 : -1}
            className={cn(tabClassName, entry.selected && "active")}
            onFocus={() => setFocusKey(entry.key)}
            onClick={() => onSelect(entry.key, index)}
            onKeyDown={(event) => onKeyDown(event, entry.key, index)}
            onContextMenu={
              onMenu
                ? (event) => {
                    event.preventDefault();
                    onMenu(entry.key, index, { x: event.clientX, y: event.clientY });
                  }
                : undefined
            }
          >
            <span>{entry.label}</span>
            {entry.mark}
            {onClose ? (
              // The mouse's way to close; the keyboard's is the Delete key.
              <span
                className="tab-close"
                aria-hidden="true"
                onClick={(event) => {
                  event.stopPropagation();
                  onClose(entry.key, index);
                }}
              >
                <Icon name="close" size={14} color="var(--muted-fg)" />
              </span>
            ) : null}
          </div>
        ))}
      </div>
      {after}
    </div>
  );
}
