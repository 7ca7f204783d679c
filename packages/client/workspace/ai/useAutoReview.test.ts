import { renderHook, waitFor } from "@testing-library/react";
import { t } from "../../core/i18n/t";
import { getToast } from "../../core/ui/toast";
import { eventBus } from "../../data/eventBus";
import { ReviewTriggerStore, startReview } from "../../data/stores/ReviewTriggerStore";
import type { AiRequests, RequestPlace } from "./aiRequests";
import { subjectOf } from "./subject";
import { useAutoReview, type AutoReviewOptions } from "./useAutoReview";

const place: RequestPlace = {
  docId: "d1",
  subject: subjectOf({
    docId: "d1",
    selection: null,
    isAttachment: true,
    attachmentId: "outline",
    isChapter: false,
    chapterId: null,
    isFullText: false,
  }),
  activeId: null,
};

// Only `review` is used by the hook; each run waits until the test settles it.
function fakeRequests() {
  const runs: { focus: unknown; finish: (failure?: Error) => void }[] = [];
  const review = (_place: RequestPlace, focus: unknown) =>
    new Promise<void>((resolve, reject) =>
      runs.push({ focus, finish: (failure) => (failure ? reject(failure) : resolve()) }),
    );
  return { runs, requests: { review } as unknown as AiRequests };
}

function renderReview(requests: AiRequests, currentContent: string) {
  const onAutoSubmitDone = vi.fn();
  const view = renderHook((options: AutoReviewOptions) => useAutoReview(requests, options), {
    initialProps: { autoSubmit: false, currentContent, onAutoSubmitDone, place },
  });
  const raise = (autoSubmit: boolean) =>
    view.rerender({ autoSubmit, currentContent, onAutoSubmitDone, place });
  return { raise, onAutoSubmitDone };
}

beforeEach(() => ReviewTriggerStore.setState({ seq: 0, focus: null }));

describe("the review the page asks for", () => {
  it("fails at once for an empty text, without a request", () => {
    const failed: unknown[] = [];
    const off = eventBus.on("review:failed", (payload) => failed.push(payload));
    const { runs, requests } = fakeRequests();
    const { raise, onAutoSubmitDone } = renderReview(requests, "  \n ");
    raise(true);
    off();
    expect(failed).toEqual([{}]);
    expect(onAutoSubmitDone).toHaveBeenCalledTimes(1);
    expect(runs).toEqual([]);
  });

  it("runs once with the trigger's focus, and tells the page when it is over", async () => {
    const { runs, requests } = fakeRequests();
    const { raise, onAutoSubmitDone } = renderReview(requests, "The outline.");
    startReview({ from: 3 });
    raise(true);
    // The page raising the flag again meanwhile starts nothing new.
    raise(true);
    expect(runs.map((run) => run.focus)).toEqual([{ from: 3 }]);
    expect(ReviewTriggerStore.getState().focus).toBeNull();
    expect(onAutoSubmitDone).not.toHaveBeenCalled();

    runs[0].finish();
    await waitFor(() => expect(onAutoSubmitDone).toHaveBeenCalledTimes(1));
  });

  it("shows the AI request toast when the review cannot start", async () => {
    const error = vi.spyOn(console, "error").mockImplementation(() => {});
    const { runs, requests } = fakeRequests();
    const { raise, onAutoSubmitDone } = renderReview(requests, "The outline.");
    raise(true);
    runs[0].finish(new Error("no space left"));
    await waitFor(() => expect(onAutoSubmitDone).toHaveBeenCalledTimes(1));
    expect(getToast()).toMatchObject({ kind: "error", message: t("error.aiRequest") });
    expect(error).toHaveBeenCalledWith("[AiPanel] auto submit failed", expect.any(Error));
    error.mockRestore();
  });
});
