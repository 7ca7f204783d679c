import { Button } from "../../core/ui/Button";
import { Icon } from "../../core/ui/Icon";
import { Input } from "../../core/ui/Input";
import { iconSize } from "./counts";

interface CreateInputProps {
  open: boolean;
  text: string;
  label: string;
  creating: boolean;
  onOpen: () => void;
  onText: (text: string) => void;
  onCreate: () => void;
  onLeave: () => void;
}

// "+ New …" that opens into a field with a plus button.
export function CreateInput({
  open,
  text,
  label,
  creating,
  onOpen,
  onText,
  onCreate,
  onLeave,
}: CreateInputProps) {
  if (!open) {
    return (
      <div
        className="create-row text-xs text-muted"
        role="button"
        onClick={(event) => {
          event.stopPropagation();
          onOpen();
        }}
      >
        {`+ ${label}`}
      </div>
    );
  }
  return (
    <div className="create-input flex items-center gap-1" onClick={(event) => event.stopPropagation()}>
      <Input
        className="text-sm sidebar-input"
        value={text}
        placeholder={label}
        focus
        onChange={onText}
        onEnter={onCreate}
        onBlur={onLeave}
      />
      <Button
        variant="ghost"
        size="icon"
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
