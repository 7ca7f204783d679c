// Bundled by run.mjs only, never part of the front-end build: one working
// session of the writer on a document, through the edit page's data layer,
// against the real server and the page's own local storage.
import { DraftManager } from "../../packages/client/data/draft/DraftManager";
import { SNAPSHOT_STORAGE_KEY } from "../../packages/client/data/draft/snapshots";
import { AttachmentStore, loadTemplates } from "../../packages/client/data/stores/AttachmentStore";
import { deleteChapter } from "../../packages/client/data/stores/ChapterStore";
import { deleteParagraph } from "../../packages/client/data/stores/ParagraphStore";

// One step of the session: an edit of a paragraph ended by a save, a
// discard, or by leaving it unsaved (the window closes before a save), its
// pieces typed and, when `undone`, taken back to the text it started from;
// or a deletion from the outline.
type Step =
  | {
      kind: "edit";
      chapterId: string;
      paragraphId: string;
      pieces: string[];
      undone: boolean;
      end: "save" | "discard" | "leave";
    }
  | { kind: "deleteParagraph"; chapterId: string; paragraphId: string }
  | { kind: "deleteChapter"; chapterId: string };

interface StoreFigures {
  bytes: number;
  // Characters of each snapshot's text, by document id and target key joined by a space.
  characters: Record<string, number>;
}

declare global {
  interface Window {
    runSession: (docId: string, templateId: string, steps: Step[]) => Promise<void>;
    snapshotStore: () => StoreFigures;
  }
}

const NO_VIEW = { selection: null, editingAttachmentId: null, viewingChapterId: null, viewingFullText: false };

function until(manager: DraftManager, ready: () => boolean): Promise<void> {
  if (ready()) return Promise.resolve();
  return new Promise((resolve) => {
    const unsubscribe = manager.store.subscribe(() => {
      if (!ready()) return;
      unsubscribe();
      resolve();
    });
  });
}

async function edit(manager: DraftManager, docId: string, template: unknown, step: Step & { kind: "edit" }) {
  const selection = { chapterId: step.chapterId, paragraphId: step.paragraphId };
  manager.setInputs({ docId, template: template as never, view: { ...NO_VIEW, selection } });
  await until(manager, () => !manager.store.getState().contentLoading);
  const start = manager.store.getState().content;
  let text = start;
  for (const piece of step.pieces) {
    text += piece;
    manager.handleChange(text);
  }
  if (step.undone) manager.handleChange(start);
  // As the 500 ms timer would after the last key.
  manager.flushSnapshot();
  if (step.end === "save") await manager.doSave();
  else if (step.end === "discard") manager.setDirty(false);
}

window.runSession = async (docId, templateId, steps) => {
  await loadTemplates();
  const template = AttachmentStore.getState().templates.find((entry) => entry.id === templateId) ?? null;
  const manager = new DraftManager();
  manager.attach();
  manager.setInputs({ docId, template, view: NO_VIEW });
  await until(manager, () => !manager.store.getState().booting);
  for (const step of steps) {
    if (step.kind === "edit") await edit(manager, docId, template, step);
    else if (step.kind === "deleteParagraph") await deleteParagraph(docId, step.chapterId, step.paragraphId);
    else await deleteChapter(docId, step.chapterId);
  }
  // The window closes: what is still typed goes to its snapshot.
  manager.detach();
};

// The snapshot store as local storage holds it, counted in UTF-16 code units
// as browsers count their storage.
window.snapshotStore = () => {
  const stored = window.localStorage.getItem(SNAPSHOT_STORAGE_KEY) ?? "";
  const all: Record<string, Record<string, { content: string }>> = stored ? JSON.parse(JSON.parse(stored).data) : {};
  const characters = Object.fromEntries(
    Object.entries(all).flatMap(([docId, byTarget]) =>
      Object.entries(byTarget).map(([key, snapshot]) => [`${docId} ${key}`, snapshot.content.length]),
    ),
  );
  return { bytes: 2 * (SNAPSHOT_STORAGE_KEY.length + stored.length), characters };
};
