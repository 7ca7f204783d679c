import type { CSSProperties, MouseEvent, ReactNode } from "react";
import { cn } from "./cn";

interface ButtonProps {
  variant?: "primary" | "outline" | "ghost" | "destructive";
  size?: "default" | "sm" | "icon";
  disabled?: boolean;
  onClick?: (event: MouseEvent<HTMLButtonElement>) => void;
  onMouseDown?: (event: MouseEvent<HTMLButtonElement>) => void;
  className?: string;
  style?: CSSProperties;
  title?: string;
  children?: ReactNode;
}

export function Button({
  variant = "primary",
  size = "default",
  disabled = false,
  onClick,
  onMouseDown,
  className,
  style,
  title,
  children,
}: ButtonProps) {
  return (
    <button
      type="button"
      // Not the native disabled attribute: the editor still needs mouse-down
      // on a disabled button to keep the text focus.
      aria-disabled={disabled || undefined}
      className={cn("btn", `btn-${variant}`, `btn-${size}`, disabled && "btn-disabled", className)}
      style={style}
      title={title}
      onClick={(event) => {
        if (!disabled) onClick?.(event);
      }}
      onMouseDown={onMouseDown}
    >
      {children}
    </button>
  );
}
