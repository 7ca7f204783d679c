import { createStore } from "zustand/vanilla";
import { t } from "../../core/i18n/t";
import { errCodeOf } from "../../core/rpc/rpc";
import { showErrorToast, showToast } from "../../core/ui/toast";
import * as attachmentOps from "../stores/AttachmentStore";
import { AttachmentStore } from "../stores/AttachmentStore";
import { ChapterStore } from "../stores/ChapterStore";
import * as draftOps from "../stores/ParagraphDraftStore";
import { ParagraphDraftStore } from "../stores/ParagraphDraftStore";
import { ParagraphStore, findParagraph, updateParagraphDraftId } from "../stores/ParagraphStore";
import type { Attachment, Template } from "../types";
import { DocumentBoot } from "./documentBoot";
import { clearDraftSnapshot, getDraftSnapshot, saveDraftSnapshot } from "./snapshots";
import { NO_VIEW, targetKeyOf, targetVersions, type DraftView, type Selection, type Version } from "./target";

// The edit page's model of the text being edited: it follows the edit target,
// keeps unsaved text in snapshots, saves, and chooses and deletes versions;
// `DocumentBoot` loads the open document into the stores. Plain TypeScript;
// `useDraftManager` adapts it to React.

export const SNAPSHOT_DELAY_MS = 500;

// The view and version types belong to the target; callers know them as the draft manager's.
export type { DraftView, Selection, Version } from "./target";

export interface DraftManagerInputs {
  docId: string;
  template: Template | null;
  view: DraftView;
}

export interface DraftManagerState {
  content: string;
  dirty: boolean;
  saving: boolean;
  booting: boolean;
  contentLoading: boolean;
}

interface PendingSnapshot {
  docId: string;
  key: string;
  content: string;
}

// Faults of the data directory that every retry meets again until the writer
// frees space or fixes the folder: the server's own words say which.
const STORAGE_FAULTS = new Set(["DISK_FULL", "READ_ONLY"]);

function saveFailureText(error: unknown): string {
  const errCode = errCodeOf(error);
  if (errCode && STORAGE_FAULTS.has(errCode) && error instanceof Error) return error.message;
  return t("error.saveFailed");
}

export class DraftManager {
  readonly store = createStore<DraftManagerState>()(() => ({
    content: "",
    dirty: false,
    saving: false,
    booting: true,
    contentLoading: false,
  }));

  private inputs: DraftManagerInputs = { docId: "", template: null, view: NO_VIEW };
  // The docId the current inputs were booted for; undefined until attached inputs arrive.
  private inputsDocId: string | undefined;
  private edited = false;
  private lastTargetKey = "";
  private pending: PendingSnapshot | null = null;
  private snapshotTimer: ReturnType<typeof setTimeout> | undefined;
  private readonly boot = new DocumentBoot({
    docId: () => this.inputs.docId,
    template: () => this.inputs.template,
    booting: () => this.state.booting,
    setBooting: (booting) => this.set({ booting }),
  });
  private contentSignature: unknown[] = [];
  private unsubscribers: (() => void)[] = [];

  private get state(): DraftManagerState {
    return this.store.getState();
  }

  private set(changes: Partial<DraftManagerState>): void {
    this.store.setState(changes);
  }

  // Starts following the stores and the window; pairs with `detach`.
  attach(): void {
    if (this.unsubscribers.length > 0) return;
    const onStores = (): void => this.onStoresChanged();
    const flushOnLeave = (): void => this.flushSnapshot();
    window.addEventListener("pagehide", flushOnLeave);
    window.addEventListener("beforeunload", flushOnLeave);
    this.unsubscribers = [
      ChapterStore.subscribe(() => {
        this.boot.loadChaptersAddedLater();
        onStores();
      }),
      ParagraphStore.subscribe(onStores),
      ParagraphDraftStore.subscribe(onStores),
      AttachmentStore.subscribe(onStores),
      this.store.subscribe((state, previous) => {
        if (previous.booting && !state.booting) this.boot.loadChaptersAddedLater();
      }),
      () => window.removeEventListener("pagehide", flushOnLeave),
      () => window.removeEventListener("beforeunload", flushOnLeave),
    ];
  }

  // The page went away: cancel the boot and keep what was typed.
  detach(): void {
    for (const unsubscribe of this.unsubscribers) unsubscribe();
    this.unsubscribers = [];
    this.boot.cancel();
    this.flushSnapshot();
    this.inputsDocId = undefined;
  }

  setInputs(next: DraftManagerInputs): void {
    const previous = this.inputs;
    this.inputs = next;
    if (next.docId !== this.inputsDocId) {
      this.inputsDocId = next.docId;
      // The pending snapshot goes to the document it was typed in.
      this.flushSnapshot();
      void this.boot.start(next.docId);
    }
    this.boot.visitTemplateAttachments();
    const selection = next.view.selection;
    if (selection && selection !== previous.view.selection) this.loadSelectedVersions(selection);
    const chosenAgain =
      selection !== previous.view.selection ||
      next.view.editingAttachmentId !== previous.view.editingAttachmentId;
    if (chosenAgain || next.docId !== previous.docId) this.refreshContent();
    else this.onStoresChanged();
  }

  private loadSelectedVersions(selection: Selection): void {
    const { docId } = this.inputs;
    if (!docId) return;
    const key = targetKeyOf({ ...NO_VIEW, selection });
    draftOps.loadDrafts(docId, selection.chapterId, selection.paragraphId).catch(() => {
      if (targetKeyOf(this.inputs.view) !== key) return;
      this.set({ contentLoading: false });
      showErrorToast(t("error.loadFailed"));
    });
  }

  // ---- the target and its versions --------------------------------------

  currentAttachment(): Attachment | null {
    return targetVersions(this.inputs.docId, this.inputs.view).attachment;
  }

  activeDrafts(): Version[] {
    return targetVersions(this.inputs.docId, this.inputs.view).drafts;
  }

  currentVersion(): Version | null {
    return targetVersions(this.inputs.docId, this.inputs.view).current;
  }

  private versionsLoaded(): boolean {
    const { selection } = this.inputs.view;
    if (!selection) return true;
    const held = ParagraphDraftStore.getState();
    return held.docId === this.inputs.docId && selection.paragraphId in held.draftsByParagraph;
  }

  private onStoresChanged(): void {
    const current = this.currentVersion();
    const signature = [
      targetKeyOf(this.inputs.view),
      current?.id,
      current?.content,
      this.activeDrafts(),
      this.versionsLoaded(),
    ];
    if (signature.every((value, index) => value === this.contentSignature[index])) return;
    this.refreshContent();
  }

  // What the editor shows for the target: the saved text, or a snapshot of
  // unsaved text, unless the writer is typing.
  private refreshContent(): void {
    const { docId, view } = this.inputs;
    const key = targetKeyOf(view);
    const current = this.currentVersion();
    this.contentSignature = [key, current?.id, current?.content, this.activeDrafts(), this.versionsLoaded()];
    const changed = key !== this.lastTargetKey;
    if (changed) {
      this.flushSnapshot();
      this.lastTargetKey = key;
      this.edited = false;
      this.set({ dirty: false });
    } else if (this.edited) {
      return;
    }
    if (view.selection && !this.versionsLoaded()) {
      this.set({ content: "", contentLoading: true });
      return;
    }
    const saved = current?.content ?? "";
    if (changed && key && docId) {
      const snapshot = getDraftSnapshot(docId, key);
      if (snapshot) {
        const savedAt = current ? Date.parse(current.timeCreated) || 0 : 0;
        if (savedAt > snapshot.updatedAt) {
          // A newer version was saved since.
          clearDraftSnapshot(docId, key);
        } else if (snapshot.content !== saved) {
          this.edited = true;
          this.set({ content: snapshot.content, dirty: true, contentLoading: false });
          showToast(t("editor.draftRestored"));
          return;
        }
      }
    }
    this.set({ content: saved, contentLoading: false });
  }

  // ---- editing and snapshots --------------------------------------------

  readonly handleChange = (text: string): void => {
    this.edited = true;
    this.set({ content: text, dirty: true });
    const key = targetKeyOf(this.inputs.view);
    if (!key || !this.inputs.docId) return;
    this.pending = { docId: this.inputs.docId, key, content: text };
    if (this.snapshotTimer !== undefined) clearTimeout(this.snapshotTimer);
    this.snapshotTimer = setTimeout(() => this.flushSnapshot(), SNAPSHOT_DELAY_MS);
  };

  readonly flushSnapshot = (): void => {
    if (this.snapshotTimer !== undefined) clearTimeout(this.snapshotTimer);
    this.snapshotTimer = undefined;
    const pending = this.pending;
    this.pending = null;
    if (pending && pending.docId) saveDraftSnapshot(pending.docId, pending.key, pending.content);
  };

  readonly setDirty = (dirty: boolean): void => {
    this.set({ dirty });
  };

  // ---- saving and versions ----------------------------------------------

  readonly doSave = async (): Promise<boolean> => {
    const { docId, view } = this.inputs;
    if (!docId || !this.state.dirty) return false;
    const text = this.state.content;
    const key = targetKeyOf(view);
    this.set({ saving: true });
    try {
      if (view.editingAttachmentId) {
        await attachmentOps.createDraft(docId, view.editingAttachmentId, text);
      } else if (view.selection) {
        await draftOps.createDraft(docId, view.selection.chapterId, view.selection.paragraphId, text);
      }
      if (key) {
        // The snapshot waiting for its timer holds the saved text: nothing left to keep.
        if (this.pending?.docId === docId && this.pending.key === key && this.pending.content === text) {
          this.pending = null;
        }
        clearDraftSnapshot(docId, key);
      }
      if (this.state.content === text) {
        this.edited = false;
        this.set({ dirty: false });
      }
      return true;
    } catch (error) {
      console.error("[doSave] failed", error);
      showErrorToast(saveFailureText(error));
      return false;
    } finally {
      this.set({ saving: false });
    }
  };

  readonly handleDraftSelect = async (draft: Version): Promise<void> => {
    const { docId, view } = this.inputs;
    if (!docId) return;
    const kept = this.state.content;
    this.edited = false;
    // Shown at once; the store follows after the reply.
    this.set({ dirty: false, content: draft.content });
    try {
      if (view.editingAttachmentId) {
        if (draft.id !== this.currentAttachment()?.currentDraftId) {
          await attachmentOps.switchDraft(docId, view.editingAttachmentId, draft.id);
        }
      } else if (view.selection) {
        const { chapterId, paragraphId } = view.selection;
        if (draft.id !== findParagraph(chapterId, paragraphId)?.currentDraftId) {
          await updateParagraphDraftId(docId, chapterId, paragraphId, draft.id);
        }
      }
    } catch {
      this.edited = true;
      this.set({ content: kept, dirty: true });
    }
  };

  private async deleteOne(draftId: string): Promise<boolean> {
    const { docId, view } = this.inputs;
    const wasCurrent = draftId === (this.currentVersion()?.id ?? "");
    if (view.editingAttachmentId) {
      await attachmentOps.deleteDraft(docId, view.editingAttachmentId, draftId);
    } else if (view.selection) {
      await draftOps.deleteDraft(docId, view.selection.chapterId, view.selection.paragraphId, draftId);
    }
    return wasCurrent;
  }

  private followNewCurrent(): void {
    this.edited = false;
    this.set({ dirty: false });
    this.refreshContent();
  }

  readonly handleDraftDelete = async (draftId: string): Promise<void> => {
    if (!this.inputs.docId) return;
    if (await this.deleteOne(draftId)) this.followNewCurrent();
  };

  readonly handleDraftsDelete = async (draftIds: readonly string[]): Promise<void> => {
    if (!this.inputs.docId || draftIds.length === 0) return;
    let deletedCurrent = false;
    for (const draftId of draftIds) {
      if (await this.deleteOne(draftId)) deletedCurrent = true;
    }
    if (deletedCurrent) this.followNewCurrent();
  };

  readonly handleDraftsExpand = (): void => {
    const { docId, view } = this.inputs;
    if (!docId) return;
    if (view.editingAttachmentId) void attachmentOps.expandDrafts(docId, view.editingAttachmentId);
    else if (view.selection) {
      void draftOps.expandDrafts(docId, view.selection.chapterId, view.selection.paragraphId);
    }
  };
}
