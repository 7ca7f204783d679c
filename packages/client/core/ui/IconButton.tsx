import type { ButtonHTMLAttributes, Ref } from "react";
import { cn } from "./cn";
import { Icon } from "./Icon";

interface IconButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, "type" | "children"> {
  ref?: Ref<HTMLButtonElement>;
  icon: string;
  // The button's name, read by screen readers and shown as its tooltip.
  label: string;
  // Keys that do the same, shown in the tooltip ("Ctrl+,").
  shortcut?: string;
  size?: number | string;
  color?: string;
}

// A button drawn as an icon alone, named in the interface's language.
export function IconButton({
  icon,
  label,
  shortcut,
  size,
  color,
  className,
  title,
  ...rest
}: IconButtonProps) {
  return (
    <button
      type="button"
      {...rest}
      className={cn("icon-button", className)}
      aria-label={label}
      aria-keyshortcuts={ariaShortcuts(shortcut)}
      title={title ?? withShortcut(label, shortcut)}
    >
      <Icon name={icon} size={size} color={color} />
    </button>
  );
}

// "Save (Ctrl+S)": a control's tooltip with the keys that do the same.
export function withShortcut(label: string, shortcut: string | undefined): string {
  return shortcut ? `${label} (${shortcut})` : label;
}

// The same keys as aria-keyshortcuts spells them: "Ctrl+S / Shift+F6" -> "Control+S Shift+F6".
export function ariaShortcuts(shortcut: string | undefined): string | undefined {
  return shortcut?.replace(/\bCtrl\b/g, "Control").replace(/\s+\/\s+/g, " ");
}
