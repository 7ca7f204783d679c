import type { ReactNode } from "react";
import { cn } from "../ui/cn";

// A labelled block of a settings section.
export function Field({ label, children }: { label: string; children: ReactNode }) {
  return (
    <div className="settings-field">
      <div className="settings-label">{label}</div>
      {children}
    </div>
  );
}

export function Hint({ children, strong }: { children: ReactNode; strong?: boolean }) {
  return <div className={cn("settings-hint", strong && "font-semibold")}>{children}</div>;
}
