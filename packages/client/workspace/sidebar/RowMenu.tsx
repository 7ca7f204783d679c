import { useRef } from "react";
import { IconButton } from "../../core/ui/IconButton";
import { Menu, type MenuEntry } from "../../core/ui/Menu";
import { iconSize } from "./counts";

export type RowMenuItem =
  | { sep: true }
  | { sep?: false; label: string; icon?: string; disabled?: boolean; danger?: boolean; onClick: () => void };

interface RowActionsProps {
  items: readonly RowMenuItem[];
  open: boolean;
  // The button's name: which row's actions these are.
  label: string;
  size: number;
  // Whether Tab reaches the button: only the row that holds the tree's focus.
  tabbable?: boolean;
  onToggle: () => void;
  onClose: () => void;
}

function menuEntries(items: readonly RowMenuItem[]): MenuEntry[] {
  return items.map((item) =>
    item.sep
      ? { separator: true }
      : {
          label: item.label,
          icon: item.icon,
          iconSize: iconSize(24),
          disabled: item.disabled,
          danger: item.danger,
          onSelect: item.onClick,
        },
  );
}

// A row's "⋯" button and its drop-down, below the row's right end.
export function RowActions({
  items,
  open,
  label,
  size,
  tabbable = true,
  onToggle,
  onClose,
}: RowActionsProps) {
  const button = useRef<HTMLButtonElement>(null);
  return (
    <>
      <IconButton
        ref={button}
        icon="more"
        size={iconSize(size)}
        color="var(--muted-fg)"
        label={label}
        shortcut="Shift+F10"
        className="row-more hover-accent rounded"
        tabIndex={tabbable ? 0 : -1}
        aria-haspopup="menu"
        aria-expanded={open}
        data-row-menu=""
        onClick={(event) => {
          event.stopPropagation();
          onToggle();
        }}
      />
      {open ? (
        <Menu
          entries={menuEntries(items)}
          anchor={button}
          label={label}
          className="menu-panel row-menu"
          itemClassName="menu-item gap-2"
          maskClassName="row-menu-mask"
          onClose={onClose}
        />
      ) : null}
    </>
  );
}
