import { Component, type ErrorInfo, type ReactNode } from "react";
import { t } from "../i18n/t";
import { reloadDocument } from "../ui/platform";

interface State {
  hasError: boolean;
}

// Replaces everything below it with a way out once a render fails. The
// fallback stays until the writer reloads, even if the cause goes away.
export class ErrorBoundary extends Component<{ children: ReactNode }, State> {
  state: State = { hasError: false };

  static getDerivedStateFromError(): State {
    return { hasError: true };
  }

  componentDidCatch(error: unknown, info: ErrorInfo) {
    console.error("[ErrorBoundary]", error, info.componentStack);
  }

  render() {
    if (!this.state.hasError) return this.props.children;
    return (
      <div
        className="flex flex-col items-center justify-center"
        style={{ gap: 8, padding: 48, minHeight: "60vh" }}
      >
        <div className="text-sm text-muted">{t("error.crashed")}</div>
        <button
          type="button"
          className="text-sm"
          style={{
            padding: "8px 16px",
            border: "1px solid var(--border)",
            borderRadius: 8,
            background: "transparent",
            color: "inherit",
            cursor: "pointer",
          }}
          onClick={reloadDocument}
        >
          {t("error.reload")}
        </button>
      </div>
    );
  }
}
