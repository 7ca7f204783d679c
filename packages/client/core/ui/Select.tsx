import {
  useEffect,
  useId,
  useLayoutEffect,
  useRef,
  useState,
  type CSSProperties,
  type KeyboardEvent,
  type ReactNode,
} from "react";
import { cn } from "./cn";
import { Icon } from "./Icon";
import { listPlacement } from "./placement";
import "./select.css";

export interface SelectOption {
  value: string;
  label: string;
}

export interface SelectClasses {
  root?: string;
  trigger?: string;
  placeholder?: string;
  list?: string;
  option?: string;
  selected?: string;
  empty?: string;
}

interface SelectProps {
  value: string;
  options: readonly SelectOption[];
  placeholder?: string;
  // What the open list says when there is nothing to choose.
  emptyText?: string;
  disabled?: boolean;
  // The name: the id of a visible label, else a text.
  labelledBy?: string;
  label?: string;
  classes?: SelectClasses;
  checkIcon?: ReactNode;
  chevronSize?: number;
  onSelect: (value: string) => void;
}

const DEFAULT_CLASSES: Required<SelectClasses> = {
  root: "sel",
  trigger: "sel-trigger",
  placeholder: "text-muted",
  list: "sel-pop",
  option: "sel-opt",
  selected: "sel-opt-on",
  empty: "sel-opt text-muted",
};

const PAGE_STEP = 10;

// The first option after `from` (going round) whose label starts with `letter`.
export function optionByLetter(options: readonly SelectOption[], from: number, letter: string): number {
  const wanted = letter.toLocaleLowerCase();
  for (let step = 1; step <= options.length; step++) {
    const index = (from + step) % options.length;
    if (options[index].label.toLocaleLowerCase().startsWith(wanted)) return index;
  }
  return -1;
}

// A drop-down list drawn by the page, so it looks the same in every web view:
// a combobox that keeps the focus while the arrow keys move through the
// options, Enter or Space takes one and Escape closes the list. The list opens
// upwards, or shorter, where the space below would push it out of its dialog.
export function Select({
  value,
  options,
  placeholder,
  emptyText,
  disabled,
  labelledBy,
  label,
  classes,
  checkIcon,
  chevronSize = 16,
  onSelect,
}: SelectProps) {
  const names = { ...DEFAULT_CLASSES, ...classes };
  const id = useId();
  const listId = `${id}-list`;
  const optionId = (index: number) => `${id}-option-${index}`;
  const trigger = useRef<HTMLDivElement>(null);
  const list = useRef<HTMLDivElement>(null);
  const [open, setOpen] = useState(false);
  const [active, setActive] = useState(0);
  const [placement, setPlacement] = useState<CSSProperties>({});
  const selectedIndex = options.findIndex((option) => option.value === value);
  const selected = options[selectedIndex];

  const show = (index: number) => {
    if (disabled) return;
    setActive(Math.min(Math.max(index, 0), Math.max(options.length - 1, 0)));
    setOpen(true);
  };
  const hide = () => {
    setOpen(false);
    setPlacement({});
  };
  const choose = (index: number) => {
    const option = options[index];
    hide();
    trigger.current?.focus();
    if (option) onSelect(option.value);
  };

  // Placed once the list is drawn and can be measured.
  useLayoutEffect(() => {
    if (!open || !trigger.current || !list.current) return;
    setPlacement(listPlacement(trigger.current, list.current));
  }, [open]);

  useEffect(() => {
    if (!open) return;
    document.getElementById(optionId(active))?.scrollIntoView?.({ block: "nearest" });
  });

  const onKeyDown = (event: KeyboardEvent<HTMLDivElement>) => {
    if (disabled) return;
    const last = options.length - 1;
    const key = event.key;
    if (!open) {
      if (key === "ArrowDown" || key === "ArrowUp" || key === "Enter" || key === " ") {
        event.preventDefault();
        show(selectedIndex >= 0 ? selectedIndex : 0);
      } else if (key === "Home" || key === "End") {
        event.preventDefault();
        show(key === "Home" ? 0 : last);
      } else if (key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey) {
        const index = optionByLetter(options, Math.max(selectedIndex, 0), key);
        if (index >= 0) onSelect(options[index].value);
      }
      return;
    }
    const moves: Record<string, number> = {
      ArrowDown: Math.min(active + 1, last),
      ArrowUp: Math.max(active - 1, 0),
      Home: 0,
      End: last,
      PageDown: Math.min(active + PAGE_STEP, last),
      PageUp: Math.max(active - PAGE_STEP, 0),
    };
    if (key in moves) {
      event.preventDefault();
      setActive(moves[key]);
    } else if (key === "Enter" || key === " ") {
      event.preventDefault();
      choose(active);
    } else if (key === "Escape") {
      // The list closes; a dialog around it stays open.
      event.preventDefault();
      event.stopPropagation();
      hide();
    } else if (key === "Tab") {
      hide();
    } else if (key.length === 1 && !event.ctrlKey && !event.metaKey && !event.altKey) {
      const index = optionByLetter(options, active, key);
      if (index >= 0) setActive(index);
    }
  };

  return (
    <div className={names.root}>
      <div
        ref={trigger}
        className={cn(names.trigger, !selected && names.placeholder, disabled && "sel-disabled")}
        role="combobox"
        tabIndex={disabled ? -1 : 0}
        aria-haspopup="listbox"
        aria-expanded={open}
        aria-controls={open ? listId : undefined}
        aria-activedescendant={open && options.length > 0 ? optionId(active) : undefined}
        aria-labelledby={labelledBy}
        aria-label={labelledBy ? undefined : label}
        aria-disabled={disabled || undefined}
        onClick={() => (open ? hide() : show(selectedIndex >= 0 ? selectedIndex : 0))}
        onKeyDown={onKeyDown}
      >
        <span className="flex-1 truncate">{selected?.label ?? placeholder ?? ""}</span>
        <Icon name="chevronDown" size={chevronSize} color="var(--muted-fg)" />
      </div>
      {open ? (
        <>
          <div className="sel-mask" onClick={hide} />
          <div
            ref={list}
            id={listId}
            className={names.list}
            role="listbox"
            aria-labelledby={labelledBy}
            aria-label={labelledBy ? undefined : label}
            style={placement}
          >
            {options.length === 0 && emptyText ? (
              <div className={names.empty} role="presentation">
                {emptyText}
              </div>
            ) : null}
            {options.map((option, index) => {
              const on = option.value === value;
              return (
                <div
                  key={option.value}
                  id={optionId(index)}
                  className={cn(names.option, on && names.selected, index === active && "sel-opt-active")}
                  role="option"
                  aria-selected={on}
                  onMouseMove={() => index !== active && setActive(index)}
                  // The combobox keeps the focus while the mouse chooses.
                  onMouseDown={(event) => event.preventDefault()}
                  onClick={() => choose(index)}
                >
                  <span className="flex-1 truncate">{option.label}</span>
                  {on ? (checkIcon ?? <Icon name="✓" size={14} color="var(--accent-warm)" />) : null}
                </div>
              );
            })}
          </div>
        </>
      ) : null}
    </div>
  );
}
