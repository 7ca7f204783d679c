import { cn } from "../../core/ui/cn";
import { useToast } from "../../core/ui/hooks";
import { dismissToast, holdToast, releaseToast } from "../../core/ui/toast";

export function ToastHost() {
  const toast = useToast();
  if (!toast) return null;
  const { id, action } = toast;
  return (
    <div className="toast-host">
      {/* Keyed by id so every new toast plays its entry again. */}
      <div
        key={id}
        role="status"
        className={cn("toast-panel", toast.kind === "error" && "toast-error", action && "toast-with-action")}
        onMouseEnter={() => holdToast(id)}
        onMouseLeave={() => releaseToast(id)}
        onFocus={() => holdToast(id)}
        onBlur={() => releaseToast(id)}
      >
        {toast.message}
        {action ? (
          <button
            type="button"
            className="toast-action"
            onClick={() => {
              dismissToast(id);
              action.run();
            }}
          >
            {action.label}
          </button>
        ) : null}
      </div>
    </div>
  );
}
