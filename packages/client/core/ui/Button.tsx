import type { ButtonHTMLAttributes, MouseEvent, Ref } from "react";
import { cn } from "./cn";

interface ButtonProps extends Omit<ButtonHTMLAttributes<HTMLButtonElement>, "disabled" | "type" | "onClick"> {
  ref?: Ref<HTMLButtonElement>;
  variant?: "primary" | "outline" | "ghost" | "destructive";
  size?: "default" | "sm" | "icon";
  disabled?: boolean;
  onClick?: (event: MouseEvent<HTMLButtonElement>) => void;
}

export function Button({
  variant = "primary",
  size = "default",
  disabled = false,
  onClick,
  className,
  children,
  ...rest
}: ButtonProps) {
  return (
    <button
      type="button"
      {...rest}
      // Not the native disabled attribute: the editor still needs mouse-down
      // on a disabled button to keep the text focus, and a disabled button
      // stays in the Tab order, where a screen reader says why it waits.
      aria-disabled={disabled || undefined}
      className={cn("btn", `btn-${variant}`, `btn-${size}`, disabled && "btn-disabled", className)}
      onClick={(event) => {
        if (!disabled) onClick?.(event);
      }}
    >
      {children}
    </button>
  );
}
