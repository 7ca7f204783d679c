import { useEffect, useRef } from "react";
import { cn } from "./cn";

interface InputProps {
  value: string;
  placeholder?: string;
  type?: "text" | "password";
  disabled?: boolean;
  onChange?: (value: string) => void;
  onEnter?: () => void;
  onBlur?: (value: string) => void;
  className?: string;
  focus?: boolean;
}

export function Input({
  value,
  placeholder,
  type = "text",
  disabled,
  onChange,
  onEnter,
  onBlur,
  className,
  focus,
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
        onChange={(event) => onChange?.(event.target.value)}
        onKeyDown={(event) => {
          // Enter that confirms an input-method candidate is not an Enter of the writer.
          if (event.key === "Enter" && !event.nativeEvent.isComposing) onEnter?.();
        }}
        onBlur={(event) => onBlur?.(event.target.value)}
      />
    </div>
  );
}
