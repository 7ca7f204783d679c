// Bundled by run.mjs only, never part of the front-end build: runs the edit
// page's data layer boot for one document and reports when it ends.
import { DraftManager } from "../../packages/client/data/draft/DraftManager";
import {
  AttachmentStore,
  loadTemplates,
} from "../../packages/client/data/stores/AttachmentStore";

declare global {
  interface Window {
    runBoot: (docId: string, templateId: string) => Promise<number>;
  }
}

window.runBoot = async (docId, templateId) => {
  await loadTemplates();
  const template =
    AttachmentStore.getState().templates.find(
      (entry) => entry.id === templateId,
    ) ?? null;
  const manager = new DraftManager();
  manager.attach();
  const started = performance.now();
  const ended = new Promise<void>((resolve) => {
    const unsubscribe = manager.store.subscribe((state) => {
      if (state.booting) return;
      unsubscribe();
      resolve();
    });
  });
  manager.setInputs({
    docId,
    template,
    view: {
      selection: null,
      editingAttachmentId: null,
      viewingChapterId: null,
      viewingFullText: false,
    },
  });
  await ended;
  return performance.now() - started;
};
