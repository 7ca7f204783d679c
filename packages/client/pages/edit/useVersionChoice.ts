import { useCallback, useEffect, useMemo, useRef } from "react";
import { t } from "../../core/i18n/t";
import { showActionToast, showToast } from "../../core/ui/toast";
import type { Version } from "../../data/draft/DraftManager";
import { versionLabels } from "../../data/draft/versionLabels";
import { closeComparison } from "../../data/stores/CompareStore";

interface VersionChoiceInputs {
  versions: readonly Version[];
  currentId: string;
  // Makes a version current; true when it has become so.
  select: (version: Version) => Promise<boolean>;
}

// Choosing a version makes it the text's current one, and the writer sees it
// happen: a toast names the version now current and offers to undo, which
// chooses the one before again (through `undo`, the unsaved-changes guard).
export function useVersionChoice({ versions, currentId, select }: VersionChoiceInputs) {
  const labels = useMemo(() => versionLabels(versions), [versions]);
  const latest = useRef({ versions, currentId, labels, select });
  useEffect(() => {
    latest.current = { versions, currentId, labels, select };
  });
  const undo = useRef<(version: Version) => void>(() => {});

  const chooseVersion = useCallback(async (version: Version) => {
    const { versions: before, currentId: previousId, labels: names, select: choose } = latest.current;
    const previous = before.find((held) => held.id === previousId);
    closeComparison();
    if (!(await choose(version))) return;
    const message = t("drafts.nowCurrent", { time: names.get(version.id) ?? "" });
    if (!previous) {
      showToast(message);
      return;
    }
    showActionToast(message, {
      label: t("common.undo"),
      run: () => {
        // Only while the same text is open: its versions are not another's.
        if (latest.current.versions.some((held) => held.id === previous.id)) undo.current(previous);
      },
    });
  }, []);

  const setUndo = useCallback((choose: (version: Version) => void) => {
    undo.current = choose;
  }, []);

  return { chooseVersion, setUndo };
}
