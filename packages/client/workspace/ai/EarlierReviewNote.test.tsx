import { fireEvent, render, screen } from "@testing-library/react";
import { setLanguage } from "../../core/i18n/language";
import type { Conversation } from "../../data/types";
import { EarlierReviewNote } from "./EarlierReviewNote";

const versions = [
  { id: "old", timeCreated: "2026-01-01T10:00:00.000Z" },
  { id: "new", timeCreated: "2026-03-03T10:00:00.000Z" },
];
const conversation = (draftId: string) =>
  ({ id: "c1", type: "paragraph_review", draftId, timeCreated: "" }) as unknown as Conversation;

beforeEach(() => setLanguage("zh"));

describe("the note over a review of an earlier version", () => {
  it("offers to check the revision when the panel allows it", () => {
    const onCheckRevision = vi.fn();
    render(
      <EarlierReviewNote
        conversation={conversation("old")}
        draftId="new"
        versions={versions}
        onCheckRevision={onCheckRevision}
      />,
    );
    fireEvent.click(screen.getByRole("button", { name: "检查我的修改" }));
    expect(onCheckRevision).toHaveBeenCalledTimes(1);
  });

  it("offers no check while the panel does not allow it, and no note for the shown version", () => {
    const { unmount } = render(
      <EarlierReviewNote conversation={conversation("old")} draftId="new" versions={versions} />,
    );
    expect(screen.getByRole("button", { name: "自审阅以来的修改" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "检查我的修改" })).toBeNull();
    unmount();

    render(
      <EarlierReviewNote
        conversation={conversation("new")}
        draftId="new"
        versions={versions}
        onCheckRevision={() => {}}
      />,
    );
    expect(screen.queryByRole("button", { name: "检查我的修改" })).toBeNull();
  });
});
