import { useCallback, useLayoutEffect, useRef, useState } from "react";
import { redirectTo } from "../../core/router/router";
import type { Version } from "../draft/DraftManager";

export const HOME_ADDRESS = "/pages/index/index";

export type PendingTarget =
  | { type: "paragraph"; chapterId: string; paragraphId: string }
  | { type: "chapter"; chapterId: string }
  | { type: "attachment"; attachmentType: string }
  | { type: "fulltext" }
  | { type: "home" }
  | { type: "draft"; draft: Version }
  | { type: "draftDelete"; draftId: string }
  | { type: "draftDeleteMany"; draftIds: string[] };

export interface UnsavedGuardInputs {
  dirty: boolean;
  doSave: () => Promise<boolean>;
  setDirty: (dirty: boolean) => void;
  selectDraft: (draft: Version) => unknown;
  deleteDraft: (draftId: string) => unknown;
  deleteDrafts: (draftIds: string[]) => unknown;
  switchToParagraph: (chapterId: string, paragraphId: string) => void;
  switchToChapter: (chapterId: string) => void;
  switchToAttachment: (type: string) => unknown;
  switchToFullText: () => void;
}

// Holds back a change of view or version while the text has unsaved changes,
// until the writer saves or discards in the dialog.
export function useUnsavedGuard(inputs: UnsavedGuardInputs) {
  const [showUnsavedDialog, setShowUnsavedDialog] = useState(false);
  const pending = useRef<PendingTarget | null>(null);
  // The latest inputs, so handlers created once always act on the current ones.
  const latest = useRef(inputs);
  useLayoutEffect(() => {
    latest.current = inputs;
  });

  const setPendingTarget = useCallback((target: PendingTarget | null) => {
    pending.current = target;
  }, []);

  const carryOut = useCallback((target: PendingTarget): void => {
    const current = latest.current;
    switch (target.type) {
      case "paragraph":
        current.switchToParagraph(target.chapterId, target.paragraphId);
        break;
      case "chapter":
        current.switchToChapter(target.chapterId);
        break;
      case "attachment":
        void current.switchToAttachment(target.attachmentType);
        break;
      case "fulltext":
        current.switchToFullText();
        break;
      case "home":
        void redirectTo(HOME_ADDRESS);
        break;
      case "draft":
        void current.selectDraft(target.draft);
        break;
      case "draftDelete":
        void current.deleteDraft(target.draftId);
        break;
      case "draftDeleteMany":
        void current.deleteDrafts(target.draftIds);
        break;
    }
  }, []);

  const guard = useCallback(
    (target: PendingTarget) => {
      if (!latest.current.dirty) {
        carryOut(target);
        return;
      }
      pending.current = target;
      setShowUnsavedDialog(true);
    },
    [carryOut],
  );

  const carryOutHeld = useCallback(() => {
    setShowUnsavedDialog(false);
    const target = pending.current;
    pending.current = null;
    if (target) carryOut(target);
  }, [carryOut]);

  const handleUnsavedSave = useCallback(async () => {
    // A failed save has shown its own message; the dialog and the request stay.
    if (await latest.current.doSave()) carryOutHeld();
  }, [carryOutHeld]);

  const handleUnsavedDiscard = useCallback(() => {
    latest.current.setDirty(false);
    carryOutHeld();
  }, [carryOutHeld]);

  return {
    showUnsavedDialog,
    setShowUnsavedDialog,
    setPendingTarget,
    handleSelectParagraph: useCallback(
      (chapterId: string, paragraphId: string) => guard({ type: "paragraph", chapterId, paragraphId }),
      [guard],
    ),
    handleSelectChapter: useCallback((chapterId: string) => guard({ type: "chapter", chapterId }), [guard]),
    handleSelectAttachment: useCallback(
      (attachmentType: string) => guard({ type: "attachment", attachmentType }),
      [guard],
    ),
    handleSelectFullText: useCallback(() => guard({ type: "fulltext" }), [guard]),
    handleSelectDraft: useCallback((draft: Version) => guard({ type: "draft", draft }), [guard]),
    handleDeleteDraft: useCallback((draftId: string) => guard({ type: "draftDelete", draftId }), [guard]),
    handleDeleteDrafts: useCallback(
      (draftIds: string[]) => guard({ type: "draftDeleteMany", draftIds }),
      [guard],
    ),
    handleUnsavedSave,
    handleUnsavedDiscard,
  };
}
