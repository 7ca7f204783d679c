import { useState } from "react";
import { cn } from "../ui/cn";
import { Icon } from "../ui/Icon";

export interface SelectOption {
  value: string;
  label: string;
}

interface SelectBoxProps {
  value: string;
  options: readonly SelectOption[];
  placeholder?: string;
  disabled?: boolean;
  onSelect: (value: string) => void;
}

// A drop-down list drawn by the page, so it looks the same in every web view.
export function SelectBox({ value, options, placeholder, disabled, onSelect }: SelectBoxProps) {
  const [open, setOpen] = useState(false);
  const selected = options.find((option) => option.value === value);

  return (
    <div className="sel">
      <div
        className={cn("sel-trigger", disabled && "sel-disabled")}
        role="combobox"
        aria-expanded={open}
        aria-disabled={disabled || undefined}
        onClick={() => {
          if (!disabled) setOpen((shown) => !shown);
        }}
      >
        <span className={cn("flex-1 truncate", !selected && "text-muted")}>
          {selected?.label ?? placeholder ?? ""}
        </span>
        <Icon name="chevronDown" size={16} color="var(--muted-fg)" />
      </div>
      {open ? (
        <>
          <div className="sel-mask" onClick={() => setOpen(false)} />
          <div className="sel-pop" role="listbox">
            <div className="sel-pop-scroll">
              {options.map((option) => {
                const on = option.value === value;
                return (
                  <div
                    key={option.value}
                    className={cn("sel-opt", on && "sel-opt-on")}
                    role="option"
                    aria-selected={on}
                    onClick={() => {
                      onSelect(option.value);
                      setOpen(false);
                    }}
                  >
                    <span className="flex-1 truncate">{option.label}</span>
                    {on ? <Icon name="✓" size={14} color="var(--accent-warm)" /> : null}
                  </div>
                );
              })}
            </div>
          </div>
        </>
      ) : null}
    </div>
  );
}
