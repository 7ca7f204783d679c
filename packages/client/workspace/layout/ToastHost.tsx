import { cn } from "../../core/ui/cn";
import { useToast } from "../../core/ui/hooks";
import { dismissToast, holdToast, releaseToast } from "../../core/ui/toast";

export function ToastHost() {
  const toast = useToast();
  const action = toast?.action;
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
              action && "toast-with-action",
            )}
            onMouseEnter={() => holdToast(toast.id)}
            onMouseLeave={() => releaseToast(toast.id)}
            onFocus={() => holdToast(toast.id)}
            onBlur={() => releaseToast(toast.id)}
          >
            {/* The status above reads the message; the action stays reachable. */}
            <span aria-hidden="true">{toast.message}</span>
            {action ? (
              <button
                type="button"
                className="toast-action"
                onClick={() => {
                  dismissToast(toast.id);
                  action.run();
                }}
              >
                {action.label}
              </button>
            ) : null}
          </div>
        </div>
      ) : null}
    </>
  );
}
