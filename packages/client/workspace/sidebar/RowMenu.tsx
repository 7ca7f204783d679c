import { cn } from "../../core/ui/cn";
import { Icon } from "../../core/ui/Icon";
import { iconSize } from "./counts";

export type RowMenuItem =
  | { sep: true }
  | { sep?: false; label: string; icon?: string; disabled?: boolean; danger?: boolean; onClick: () => void };

interface RowMenuProps {
  items: readonly RowMenuItem[];
  onClose: () => void;
}

// A row's drop-down: a see-through layer that closes it, and the entries
// below the row's right end.
export function RowMenu({ items, onClose }: RowMenuProps) {
  return (
    <>
      <div
        className="row-menu-mask"
        onClick={(event) => {
          event.stopPropagation();
          onClose();
        }}
      />
      <div className="menu-panel row-menu" role="menu" onClick={(event) => event.stopPropagation()}>
        {items.map((item, index) =>
          item.sep ? (
            <div key={index} className="menu-sep" />
          ) : (
            <div
              key={index}
              role="menuitem"
              aria-disabled={item.disabled || undefined}
              className={cn("menu-item gap-2", item.danger && "text-destructive")}
              style={item.disabled ? { opacity: 0.3, cursor: "default" } : undefined}
              onClick={() => {
                if (!item.disabled) item.onClick();
              }}
            >
              {item.icon ? (
                <Icon
                  name={item.icon}
                  size={iconSize(24)}
                  color={item.danger ? "var(--destructive)" : "var(--muted-fg)"}
                />
              ) : null}
              <span>{item.label}</span>
            </div>
          ),
        )}
      </div>
    </>
  );
}

interface MenuButtonProps {
  size: number;
  onClick: () => void;
  label: string;
}

export function MenuButton({ size, onClick, label }: MenuButtonProps) {
  return (
    <span
      role="button"
      aria-label={label}
      className="row-more hover-accent rounded"
      onClick={(event) => {
        event.stopPropagation();
        onClick();
      }}
    >
      <Icon name="more" size={iconSize(size)} color="var(--muted-fg)" />
    </span>
  );
}
