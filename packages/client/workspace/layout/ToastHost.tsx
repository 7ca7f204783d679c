import { cn } from "../../core/ui/cn";
import { useToast } from "../../core/ui/hooks";

export function ToastHost() {
  const toast = useToast();
  if (!toast) return null;
  return (
    <div className="toast-host">
      {/* Keyed by id so every new toast plays its entry again. */}
      <div
        key={toast.id}
        role="status"
        className={cn("toast-panel", toast.kind === "error" && "toast-error")}
      >
        {toast.message}
      </div>
    </div>
  );
}
