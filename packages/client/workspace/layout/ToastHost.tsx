import { cn } from "../../core/ui/cn";
import { useToast } from "../../core/ui/hooks";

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
        <div className="toast-host" aria-hidden="true">
          {/* Keyed by id so every new toast plays its entry again. */}
          <div key={toast.id} className={cn("toast-panel", toast.kind === "error" && "toast-error")}>
            {toast.message}
          </div>
        </div>
      ) : null}
    </>
  );
}
