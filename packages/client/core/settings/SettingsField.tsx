import { useId, type ReactNode } from "react";
import { cn } from "../ui/cn";

// A labelled block of a settings section. Its control is named by the
// visible label: the children get the label's id.
export function Field({ label, children }: { label: string; children: (labelId: string) => ReactNode }) {
  const labelId = useId();
  return (
    <div className="settings-field">
      <div className="settings-label" id={labelId}>
        {label}
      </div>
      {children(labelId)}
    </div>
  );
}

export function Hint({ children, strong }: { children: ReactNode; strong?: boolean }) {
  return <div className={cn("settings-hint", strong && "font-semibold")}>{children}</div>;
}
