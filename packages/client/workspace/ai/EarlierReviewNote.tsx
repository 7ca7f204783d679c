import { useMemo } from "react";
import { useT } from "../../core/i18n/useT";
import { versionLabels } from "../../data/draft/versionLabels";
import { openComparison } from "../../data/stores/CompareStore";
import type { Conversation } from "../../data/types";
import { reviewedEarlier } from "./earlierReviews";

interface EarlierReviewNoteProps {
  conversation: Conversation | undefined;
  // The version the editor shows as current.
  draftId: string | undefined;
  versions: readonly { id: string; timeCreated: string }[];
  // Set when the conversation holds a review and nothing runs in it: asks
  // whether the revision answered the review.
  onCheckRevision?: () => void;
}

// Over a conversation about a version that is no longer the current one:
// which version it was, the way to see what changed since, and the way to
// ask the AI whether the revision answered its review.
export function EarlierReviewNote({
  conversation,
  draftId,
  versions,
  onCheckRevision,
}: EarlierReviewNoteProps) {
  const t = useT();
  const labels = useMemo(() => versionLabels(versions), [versions]);
  const reviewedId = conversation?.draftId;
  if (!reviewedId || !draftId || !reviewedEarlier(conversation, draftId, versions)) return null;
  return (
    <div className="ai-earlier-review flex items-center gap-2">
      <span className="flex-1 min-w-0 text-xs text-muted">
        {t("compare.reviewedEarlier", { time: labels.get(reviewedId) ?? "" })}
      </span>
      <button
        type="button"
        className="btn btn-outline btn-sm"
        onClick={(event) =>
          openComparison({ fromId: reviewedId, toId: draftId, returnFocus: event.currentTarget })
        }
      >
        {t("compare.sinceReview")}
      </button>
      {onCheckRevision ? (
        <button type="button" className="btn btn-primary btn-sm ai-check-revision" onClick={onCheckRevision}>
          {t("ai.checkRevision")}
        </button>
      ) : null}
    </div>
  );
}
