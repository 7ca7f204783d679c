import { useEffect, useRef } from "react";
import { t } from "../../core/i18n/t";
import { showErrorToast } from "../../core/ui/toast";
import { eventBus } from "../../data/eventBus";
import { consumeFocus } from "../../data/stores/ReviewTriggerStore";
import type { AiRequests, RequestPlace } from "./aiRequests";

export interface AutoReviewOptions {
  autoSubmit: boolean;
  currentContent: string;
  onAutoSubmitDone: () => void;
  place: RequestPlace;
}

// The review the page asks for by raising `autoSubmit`: every review opens a
// new conversation, and the page hears when the run is over.
export function useAutoReview(requests: AiRequests, options: AutoReviewOptions): void {
  const running = useRef(false);
  const { autoSubmit } = options;

  useEffect(() => {
    if (!autoSubmit) {
      running.current = false;
      return;
    }
    if (running.current) return;
    const { currentContent, onAutoSubmitDone, place } = options;
    if (currentContent.trim() === "") {
      eventBus.emit("review:failed", {});
      onAutoSubmitDone();
      return;
    }
    running.current = true;
    const focus = consumeFocus() ?? undefined;
    void (async () => {
      try {
        await requests.review(place, focus);
      } catch (failure) {
        console.error("[AiPanel] auto submit failed", failure);
        showErrorToast(t("error.aiRequest"));
      } finally {
        running.current = false;
        onAutoSubmitDone();
      }
    })();
    // Only the flag starts a run; the rest is read as it stands then.
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [autoSubmit]);
}
