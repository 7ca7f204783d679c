import { cn } from "../../core/ui/cn";
import { useToast } from "../../core/ui/hooks";
import { runToastAction } from "../../core/ui/toast";

export function ToastHost() {
  const toast = useToast();
  if (!toast) return null;
  return (
    <div className="toast-host">
      {/* Keyed by id so every new toast plays its entry again. */}
      <div
        key={toast.id}
        role="status"
        className={cn(
          "toast-panel",
          toast.kind === "error" && "toast-error",
          toast.action && "toast-with-action",
        )}
      >
        {toast.message}
        {toast.action ? (
          <button
            type="button"
            className="btn btn-outline btn-sm toast-action"
            onClick={() => runToastAction(toast.id)}
          >
            {toast.action.label}
          </button>
        ) : null}
      </div>
    </div>
  );
}
