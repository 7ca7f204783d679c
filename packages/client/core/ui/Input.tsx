import { useEffect, useRef } from "react";
import { cn } from "./cn";
import { isComposing } from "./focus";

interface InputProps {
  value: string;
  placeholder?: string;
  type?: "text" | "password";
  disabled?: boolean;
  onChange?: (value: string) => void;
  onEnter?: () => void;
  onBlur?: (value: string) => void;
  // Escape, not while an input method composes (it cancels the candidate then).
  onEscape?: () => void;
  className?: string;
  focus?: boolean;
  // The field's name: a visible label's id, else a text.
  labelledBy?: string;
  label?: string;
  describedBy?: string;
  autoComplete?: string;
}

export function Input({
  value,
  placeholder,
  type = "text",
  disabled,
  onChange,
  onEnter,
  onBlur,
  onEscape,
  className,
  focus,
  labelledBy,
  label,
  describedBy,
  autoComplete = "off",
}: InputProps) {
  const field = useRef<HTMLInputElement>(null);

  useEffect(() => {
    if (!focus) return;
    // After the current render, so a field that has just appeared can take it.
    const timer = setTimeout(() => {
      const element = field.current;
      if (element && document.activeElement !== element) element.focus();
    }, 0);
    return () => clearTimeout(timer);
  }, [focus]);

  return (
    <div className={cn("input", className)}>
      <input
        ref={field}
        type={type}
        value={value}
        placeholder={placeholder}
        disabled={disabled}
        aria-labelledby={labelledBy}
        aria-label={labelledBy ? undefined : (label ?? placeholder)}
        aria-describedby={describedBy}
        autoComplete={autoComplete}
        spellCheck={type === "password" ? false : undefined}
        onChange={(event) => onChange?.(event.target.value)}
        onKeyDown={(event) => {
          // Enter or Escape that confirms or cancels an input-method candidate
          // is not the writer's.
          if (isComposing(event.nativeEvent)) return;
          if (event.key === "Enter") onEnter?.();
          if (event.key === "Escape" && onEscape) {
            event.preventDefault();
            event.stopPropagation();
            onEscape();
          }
        }}
        onBlur={(event) => onBlur?.(event.target.value)}
      />
    </div>
  );
}
