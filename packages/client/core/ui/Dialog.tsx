import type { ReactNode } from "react";
import { cn } from "./cn";
import { Icon } from "./Icon";

interface DialogProps {
  open: boolean;
  title?: ReactNode;
  onClose?: () => void;
  className?: string;
  children?: ReactNode;
}

export function Dialog({ open, title, onClose, className, children }: DialogProps) {
  if (!open) return null;
  return (
    <div className="dialog-mask" onClick={onClose}>
      <div
        className={cn("dialog-panel", className)}
        role="dialog"
        aria-modal="true"
        onClick={(event) => event.stopPropagation()}
      >
        {title ? (
          <div className="dialog-title">
            <span>{title}</span>
            <span className="flex-1" />
            {/* A dialog that cannot be closed now offers no close mark. */}
            {onClose ? (
              <span
                className="hover-accent rounded"
                role="button"
                aria-label="close"
                style={{ padding: 8, cursor: "pointer" }}
                onClick={onClose}
              >
                <Icon name="close" size={24} color="var(--muted-fg)" />
              </span>
            ) : null}
          </div>
        ) : null}
        {children}
      </div>
    </div>
  );
}
