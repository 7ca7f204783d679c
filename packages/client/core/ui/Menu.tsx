import {
  Fragment,
  useEffect,
  useId,
  useLayoutEffect,
  useRef,
  type CSSProperties,
  type KeyboardEvent,
  type ReactNode,
  type RefObject,
} from "react";
import { cn } from "./cn";
import { focusIfPresent } from "./focus";
import { Icon } from "./Icon";
import { moveIndex } from "./roving";

export interface MenuAction {
  label: ReactNode;
  icon?: string;
  iconSize?: number;
  disabled?: boolean;
  danger?: boolean;
  // Set for a choice among several (a radio item): whether it is the chosen one.
  checked?: boolean;
  // A choice leaves the menu open so the writer sees it take effect.
  keepOpen?: boolean;
  lang?: string;
  className?: string;
  onSelect: () => void;
}

export type MenuEntry =
  | MenuAction
  | { separator: true }
  | { group: string; lang?: string; items: readonly MenuAction[] }
  | { custom: ReactNode };

interface MenuProps {
  entries: readonly MenuEntry[];
  // The control the menu belongs to: the focus goes back there when it closes.
  anchor: RefObject<HTMLElement | null>;
  onClose: () => void;
  label?: string;
  className?: string;
  itemClassName?: string;
  dangerClassName?: string;
  style?: CSSProperties;
  // A see-through layer under the menu that closes it on a click, and its
  // class; null for a menu whose owner closes it on outside clicks itself.
  maskClassName?: string | null;
  panelRef?: RefObject<HTMLDivElement | null>;
}

const ITEM_ROLES = '[role="menuitem"], [role="menuitemradio"]';

function isSeparator(entry: MenuEntry): entry is { separator: true } {
  return "separator" in entry;
}

function isGroup(entry: MenuEntry): entry is { group: string; lang?: string; items: readonly MenuAction[] } {
  return "group" in entry;
}

// A drop-down menu: it takes the focus on its first item (or the chosen
// one), moves with the arrow keys, Home and End, and closes on Escape, on Tab
// or on a click outside, giving the focus back to its control.
export function Menu({
  entries,
  anchor,
  onClose,
  label,
  className,
  itemClassName = "menu-item",
  dangerClassName = "text-destructive",
  style,
  maskClassName = "menu-mask",
  panelRef,
}: MenuProps) {
  const ownPanel = useRef<HTMLDivElement>(null);
  const panel = panelRef ?? ownPanel;
  const groupId = useId();
  const latestClose = useRef(onClose);
  useEffect(() => {
    latestClose.current = onClose;
  });

  useLayoutEffect(() => {
    const element = panel.current;
    if (!element) return;
    const items = Array.from(element.querySelectorAll<HTMLElement>(ITEM_ROLES));
    const start =
      items.find((item) => item.getAttribute("aria-checked") === "true") ??
      items.find((item) => item.getAttribute("aria-disabled") !== "true") ??
      items[0];
    start?.focus();
  }, [panel]);

  const close = (returnFocus: boolean) => {
    if (returnFocus) focusIfPresent(anchor.current);
    latestClose.current();
  };

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    const element = panel.current;
    if (!element) return;
    if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
      close(true);
      return;
    }
    if (event.key === "Tab") {
      // From the control, Tab goes on past the menu to the next control.
      close(true);
      return;
    }
    const items = Array.from(element.querySelectorAll<HTMLElement>(ITEM_ROLES));
    const next = moveIndex(
      event.key,
      items.indexOf(document.activeElement as HTMLElement),
      items.length,
      "vertical",
    );
    if (next === null) return;
    event.preventDefault();
    items[next]?.focus();
  };

  const renderItem = (item: MenuAction, key: string) => {
    const radio = item.checked !== undefined;
    return (
      <button
        key={key}
        type="button"
        role={radio ? "menuitemradio" : "menuitem"}
        aria-checked={radio ? item.checked : undefined}
        aria-disabled={item.disabled || undefined}
        tabIndex={-1}
        lang={item.lang}
        className={cn(
          itemClassName,
          radio && "menu-radio",
          radio && item.checked && "checked",
          item.danger && dangerClassName,
          item.disabled && "menu-item-disabled",
          item.className,
        )}
        onClick={(event) => {
          event.stopPropagation();
          if (item.disabled) return;
          // The focus is back on the control before the action runs, so a
          // dialog it opens returns there.
          if (!item.keepOpen) close(true);
          item.onSelect();
        }}
      >
        {radio ? <span className="dot" aria-hidden="true" /> : null}
        {item.icon ? (
          <Icon
            name={item.icon}
            size={item.iconSize ?? 14}
            color={item.danger ? "var(--destructive)" : "var(--muted-fg)"}
          />
        ) : null}
        <span className="flex-1">{item.label}</span>
      </button>
    );
  };

  return (
    <>
      {maskClassName === null ? null : (
        <div
          className={maskClassName}
          onClick={(event) => {
            event.stopPropagation();
            close(true);
          }}
        />
      )}
      <div
        ref={panel}
        role="menu"
        aria-label={label}
        className={className}
        style={style}
        onKeyDown={onKeyDown}
        onClick={(event) => event.stopPropagation()}
      >
        {entries.map((entry, index) => {
          if (isSeparator(entry)) return <div key={index} role="separator" className="menu-sep" />;
          if ("custom" in entry) return <Fragment key={index}>{entry.custom}</Fragment>;
          if (isGroup(entry)) {
            const headingId = `${groupId}-${index}`;
            return (
              <div key={index} role="group" aria-labelledby={headingId}>
                <div id={headingId} className="menu-label" lang={entry.lang}>
                  {entry.group}
                </div>
                {entry.items.map((item, position) => renderItem(item, `${index}-${position}`))}
              </div>
            );
          }
          return renderItem(entry, String(index));
        })}
      </div>
    </>
  );
}
