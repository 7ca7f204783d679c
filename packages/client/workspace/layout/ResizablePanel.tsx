import {
  useEffect,
  useId,
  useRef,
  useState,
  type MouseEvent as ReactMouseEvent,
  type ReactNode,
} from "react";
import { cn } from "../../core/ui/cn";
import { ratioAt, readSplitRatio, storeSplitRatio } from "./sizes";

interface ResizablePanelProps {
  children: [ReactNode, ReactNode];
  defaultRatio?: number;
  minRatio?: number;
  maxRatio?: number;
  storageKey?: string;
  className?: string;
}

// Two panes side by side with a handle between them; the first pane's share
// of the width is dragged, and stored when the drag ends.
export function ResizablePanel({
  children,
  defaultRatio = 0.5,
  minRatio = 0.15,
  maxRatio = 0.85,
  storageKey,
  className,
}: ResizablePanelProps) {
  const [ratio, setRatio] = useState(() => readSplitRatio(storageKey, defaultRatio));
  const [dragging, setDragging] = useState(false);
  const handleId = useId();
  const container = useRef<HTMLDivElement>(null);
  const stopDrag = useRef<() => void>(undefined);

  // Listeners of a drag still running go with the panel.
  useEffect(() => () => stopDrag.current?.(), []);

  const startDrag = (event: ReactMouseEvent) => {
    event.preventDefault();
    const handle = document.querySelector(`[data-resizable-id="${CSS.escape(handleId)}"]`);
    const box = (handle?.parentElement ?? container.current)?.getBoundingClientRect();
    if (!box) return;
    let last = ratio;
    setDragging(true);
    const onMove = (move: MouseEvent) => {
      last = ratioAt(move.clientX, box.left, box.width, minRatio, maxRatio);
      setRatio(last);
    };
    const onUp = () => {
      stop();
      if (storageKey) storeSplitRatio(storageKey, last);
    };
    const stop = () => {
      document.removeEventListener("mousemove", onMove);
      document.removeEventListener("mouseup", onUp);
      stopDrag.current = undefined;
      setDragging(false);
    };
    document.addEventListener("mousemove", onMove);
    document.addEventListener("mouseup", onUp);
    stopDrag.current = stop;
  };

  return (
    <div
      ref={container}
      className={cn("flex", className)}
      style={{ width: "100%" }}
      data-dragging={dragging || undefined}
    >
      <div className="resizable-pane" style={{ flexBasis: `${ratio * 100}%` }}>
        {children[0]}
      </div>
      <div
        className="resize-handle"
        data-resizable-handle=""
        data-resizable-id={handleId}
        onMouseDown={startDrag}
        onClick={(event) => event.stopPropagation()}
      />
      <div className="resizable-pane" style={{ flex: 1 }}>
        {children[1]}
      </div>
    </div>
  );
}
