import { useEffect, useRef } from "react";
import { Button } from "../../core/ui/Button";
import { Icon } from "../../core/ui/Icon";
import { Input } from "../../core/ui/Input";
import { iconSize } from "./counts";

// The row's place in the tree, for "+ New paragraph…" among a chapter's paragraphs.
export interface TreeRow {
  treeKey: string;
  level: number;
  position: number;
  size: number;
  tabbable: boolean;
  onFocus: () => void;
}

interface CreateInputProps {
  open: boolean;
  text: string;
  label: string;
  creating: boolean;
  tree?: TreeRow;
  onOpen: () => void;
  onText: (text: string) => void;
  onCreate: () => void;
  onLeave: () => void;
  onCancel: () => void;
}

// "+ New …" that opens into a field with a plus button. Escape closes the
// field and gives the focus back to "+ New …".
export function CreateInput({
  open,
  text,
  label,
  creating,
  tree,
  onOpen,
  onText,
  onCreate,
  onLeave,
  onCancel,
}: CreateInputProps) {
  const row = useRef<HTMLElement | null>(null);
  const wasOpen = useRef(open);

  // A field that closed while it had the focus leaves it on its row.
  useEffect(() => {
    const closed = wasOpen.current && !open;
    wasOpen.current = open;
    const active = document.activeElement;
    if (closed && (!active || active === document.body)) row.current?.focus();
  }, [open]);

  if (!open) {
    const content = `+ ${label}`;
    const start = (event: { stopPropagation: () => void }) => {
      event.stopPropagation();
      onOpen();
    };
    if (tree) {
      return (
        <div
          ref={(element) => {
            row.current = element;
          }}
          role="treeitem"
          aria-level={tree.level}
          aria-posinset={tree.position}
          aria-setsize={tree.size}
          aria-selected={false}
          tabIndex={tree.tabbable ? 0 : -1}
          data-tree-key={tree.treeKey}
          data-f6-target={tree.tabbable ? "" : undefined}
          className="create-row text-xs text-muted"
          onFocus={(event) => event.target === event.currentTarget && tree.onFocus()}
          onClick={start}
        >
          {content}
        </div>
      );
    }
    return (
      <button
        ref={(element) => {
          row.current = element;
        }}
        type="button"
        className="create-row text-xs text-muted"
        onClick={start}
      >
        {content}
      </button>
    );
  }
  // Inside the tree the field stays a row of it.
  const treeRole = tree
    ? {
        role: "treeitem",
        "aria-level": tree.level,
        "aria-posinset": tree.position,
        "aria-setsize": tree.size,
        "aria-selected": false,
        "aria-label": label,
        "data-tree-key": tree.treeKey,
      }
    : null;
  return (
    <div
      {...treeRole}
      className="create-input flex items-center gap-1"
      onClick={(event) => event.stopPropagation()}
    >
      <Input
        className="text-sm sidebar-input"
        value={text}
        placeholder={label}
        label={label}
        focus
        onChange={onText}
        onEnter={onCreate}
        onBlur={onLeave}
        onEscape={onCancel}
      />
      <Button
        variant="ghost"
        size="icon"
        aria-label={label}
        disabled={creating || text.trim() === ""}
        // Keeps the field focused, so it is still open when the click lands.
        onMouseDown={(event) => event.preventDefault()}
        onClick={onCreate}
      >
        <Icon name="plus" size={iconSize(30)} />
      </Button>
    </div>
  );
}
