import { cn } from "../../core/ui/cn";
import { useToast } from "../../core/ui/hooks";
import { runToastAction } from "../../core/ui/toast";

export function ToastHost() {
  const toast = useToast();
  return (
    <>
      {/* Always there, so a screen reader hears each new toast: a live region
          that appears with its text is often not read. */}
      <div className="sr-only" role="status">
        {toast?.message ?? ""}
      </div>
      {toast ? (
        <div className="toast-host">
          {/* Keyed by id so every new toast plays its entry again. */}
          <div
            key={toast.id}
            className={cn(
              "toast-panel",
              toast.kind === "error" && "toast-error",
              toast.action && "toast-with-action",
            )}
          >
            {/* Already read out by the live region above. */}
            <span aria-hidden="true">{toast.message}</span>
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
      ) : null}
    </>
  );
}
