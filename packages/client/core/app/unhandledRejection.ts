import { t } from "../i18n/t";
import { isPluginHandled } from "../rpc/rpc";
import { showErrorToast } from "../ui/toast";

// The last stop of a failure nobody caught: an error toast with its message.
export function handleUnhandledRejection(event: PromiseRejectionEvent): void {
  event.preventDefault();
  const reason: unknown = event.reason;
  if (isPluginHandled(reason)) return;
  const text = reason instanceof Error ? reason.message : String(reason);
  console.error("[unhandled]", reason);
  showErrorToast(text || t("error.operationFailed"));
}

export function listenForUnhandledRejections(): () => void {
  window.addEventListener("unhandledrejection", handleUnhandledRejection);
  return () => window.removeEventListener("unhandledrejection", handleUnhandledRejection);
}
