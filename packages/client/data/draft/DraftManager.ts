import { createStore } from "zustand/vanilla";
import { t } from "../../core/i18n/t";
import { showErrorToast, showToast } from "../../core/ui/toast";
import * as attachmentOps from "../stores/AttachmentStore";
import { AttachmentStore } from "../stores/AttachmentStore";
import { ChapterStore, type ChapterState } from "../stores/ChapterStore";
import * as draftOps from "../stores/ParagraphDraftStore";
import { ParagraphDraftStore } from "../stores/ParagraphDraftStore";
import {
  ParagraphStore,
  findParagraph,
  updateParagraphDraftId,
  type ParagraphState,
} from "../stores/ParagraphStore";
import type { Attachment, Template } from "../types";
import { DocumentBoot } from "./documentBoot";
import { failureText } from "./failureText";
import { holdsUnsavedText, pruneDeletedTargets, removedIds } from "./snapshotPruning";
import { clearDraftSnapshot, getDraftSnapshot, saveDraftSnapshot } from "./snapshots";
import { NO_VIEW, targetKeyOf, targetVersions, versionsLoaded, type DraftView, type Version } from "./target";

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
  // The target `content` is the text of: for a render or two after the
  // target changes, the content is still the previous target's.
  contentKey: string;
  dirty: boolean;
  saving: boolean;
  booting: boolean;
  // After the boot: the versions of the document's paragraphs are still
  // arriving, so the full text and the counts are not complete yet.
  textsLoading: boolean;
  contentLoading: boolean;
  // The target's versions failed to load: the editor stays closed, since
  // text typed there would stand for nothing stored, until a retry loads them.
  versionsFailed: boolean;
}

interface PendingSnapshot {
  docId: string;
  key: string;
  content: string;
}

export class DraftManager {
  readonly store = createStore<DraftManagerState>()(() => ({
    content: "",
    contentKey: "",
    dirty: false,
    saving: false,
    booting: true,
    textsLoading: false,
    contentLoading: false,
    versionsFailed: false,
  }));

  private inputs: DraftManagerInputs = { docId: "", template: null, view: NO_VIEW };
  // The docId the current inputs were booted for; undefined until attached inputs arrive.
  private inputsDocId: string | undefined;
  private edited = false;
  private lastTargetKey = "";
  // The target whose snapshot has been looked at: the first time its
  // versions are held after it was entered, which may be after a retry.
  private snapshotCheckedKey = "";
  private pending: PendingSnapshot | null = null;
  private snapshotTimer: ReturnType<typeof setTimeout> | undefined;
  // The save running for each document and target: a second request for the
  // same target waits for it and shares its outcome.
  private readonly saves = new Map<string, Promise<boolean>>();
  private readonly boot = new DocumentBoot({
    docId: () => this.inputs.docId,
    template: () => this.inputs.template,
    openTargetKey: () => targetKeyOf(this.inputs.view),
    booting: () => this.state.booting,
    setBooting: (booting) => this.set({ booting }),
    setTextsLoading: (textsLoading) => this.set({ textsLoading }),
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
      ChapterStore.subscribe((state, previous) => {
        this.boot.loadChaptersAddedLater();
        this.pruneDeletedChapters(state, previous);
        onStores();
      }),
      ParagraphStore.subscribe((state, previous) => {
        this.pruneDeletedParagraphs(state, previous);
        onStores();
      }),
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
    const chosenAgain =
      next.view.selection !== previous.view.selection ||
      next.view.editingAttachmentId !== previous.view.editingAttachmentId;
    if (chosenAgain) this.loadTargetVersions();
    const shownChapter = next.view.selection?.chapterId ?? next.view.viewingChapterId;
    if (shownChapter) this.boot.prefer(shownChapter);
    if (chosenAgain || next.docId !== previous.docId) this.refreshContent();
    else this.onStoresChanged();
  }

  // A paragraph's versions are asked for each time it is chosen (but not
  // again when the boot has just brought them), an attachment's when they
  // are not held.
  private loadTargetVersions(): void {
    const { docId, view } = this.inputs;
    if (!docId || this.boot.takePrefetched(targetKeyOf(view))) return;
    const load = view.selection
      ? draftOps.loadDrafts(docId, view.selection.chapterId, view.selection.paragraphId)
      : view.editingAttachmentId && !versionsLoaded(docId, view)
        ? attachmentOps.loadDrafts(docId, view.editingAttachmentId)
        : null;
    if (!load) return;
    const key = targetKeyOf(view);
    load.catch((error: unknown) => {
      if (this.inputs.docId !== docId || targetKeyOf(this.inputs.view) !== key) return;
      // Versions held from before stay usable; without any the editor stays closed.
      this.set({ contentLoading: false, versionsFailed: !versionsLoaded(docId, this.inputs.view) });
      showErrorToast(failureText(error, "error.loadFailed"));
    });
  }

  // The writer asks again after the target's versions failed to load; the
  // failure stays shown, loading, until they arrive.
  readonly retryVersions = (): void => {
    if (!this.state.versionsFailed || this.state.contentLoading) return;
    this.set({ contentLoading: true });
    this.loadTargetVersions();
  };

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

  private isOpen(docId: string, key: string): boolean {
    return this.inputs.docId === docId && targetKeyOf(this.inputs.view) === key;
  }

  private onStoresChanged(): void {
    const { docId, view } = this.inputs;
    const current = this.currentVersion();
    const signature = [
      targetKeyOf(view),
      current?.id,
      current?.content,
      this.activeDrafts(),
      versionsLoaded(docId, view),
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
    const loaded = versionsLoaded(docId, view);
    this.contentSignature = [key, current?.id, current?.content, this.activeDrafts(), loaded];
    if (key !== this.lastTargetKey) {
      this.flushSnapshot();
      this.lastTargetKey = key;
      this.snapshotCheckedKey = "";
      this.edited = false;
      this.set({ dirty: false, versionsFailed: false });
    } else if (this.edited) {
      return;
    }
    if (!loaded) {
      // After a failure, loading shows only while the writer retries.
      this.set({
        content: "",
        contentKey: key,
        ...(this.state.versionsFailed ? {} : { contentLoading: true }),
      });
      return;
    }
    if (key && docId && this.snapshotCheckedKey !== key) {
      this.snapshotCheckedKey = key;
      if (this.restoreSnapshot(docId, key, current)) return;
    }
    this.set({
      content: current?.content ?? "",
      contentKey: key,
      contentLoading: false,
      versionsFailed: false,
    });
  }

  // Offers the target's snapshot when it holds unsaved text, and drops it
  // when it holds none.
  private restoreSnapshot(docId: string, key: string, current: Version | null): boolean {
    const snapshot = getDraftSnapshot(docId, key);
    if (!snapshot) return false;
    if (!holdsUnsavedText(snapshot, current)) {
      clearDraftSnapshot(docId, key);
      return false;
    }
    this.edited = true;
    this.set({
      content: snapshot.content,
      contentKey: key,
      dirty: true,
      contentLoading: false,
      versionsFailed: false,
    });
    showToast(t("editor.draftRestored"));
    return true;
  }

  // Chapters and paragraphs deleted while the document is open take their
  // snapshots with them.
  private pruneDeletedChapters(state: ChapterState, previous: ChapterState): void {
    const { docId } = this.inputs;
    if (!docId || state.docId !== docId || previous.docId !== docId) return;
    const chapterIds = removedIds(previous.chapters, state.chapters);
    pruneDeletedTargets(docId, chapterIds, [], targetKeyOf(this.inputs.view));
  }

  private pruneDeletedParagraphs(state: ParagraphState, previous: ParagraphState): void {
    const { docId } = this.inputs;
    if (!docId || state.docId !== docId || previous.docId !== docId) return;
    const keys: string[] = [];
    for (const [chapterId, before] of Object.entries(previous.paragraphsByChapter)) {
      const after = state.paragraphsByChapter[chapterId];
      if (!after || after === before) continue;
      for (const paragraphId of removedIds(before, after)) keys.push(`p:${chapterId}/${paragraphId}`);
    }
    pruneDeletedTargets(docId, [], keys, targetKeyOf(this.inputs.view));
  }

  // ---- editing and snapshots --------------------------------------------

  readonly handleChange = (text: string): void => {
    const { docId, view } = this.inputs;
    // Text typed before the versions are held would stand for nothing stored,
    // and its snapshot would replace older unsaved words.
    if (!versionsLoaded(docId, view)) return;
    this.edited = true;
    this.set({ content: text, dirty: true });
    const key = targetKeyOf(view);
    if (!key || !docId) return;
    this.pending = { docId, key, content: text };
    if (this.snapshotTimer !== undefined) clearTimeout(this.snapshotTimer);
    this.snapshotTimer = setTimeout(() => this.flushSnapshot(), SNAPSHOT_DELAY_MS);
  };

  private dropPendingSnapshot(): void {
    if (this.snapshotTimer !== undefined) clearTimeout(this.snapshotTimer);
    this.snapshotTimer = undefined;
    this.pending = null;
  }

  readonly flushSnapshot = (): void => {
    const pending = this.pending;
    this.dropPendingSnapshot();
    if (pending && pending.docId) saveDraftSnapshot(pending.docId, pending.key, pending.content);
  };

  // The guard marks the text clean when the writer discards it. The editor
  // then shows the saved version again, so nothing shown as clean differs
  // from what is stored; the discarded words stay in their snapshot and are
  // offered again when the target is entered later.
  readonly setDirty = (dirty: boolean): void => {
    if (dirty) {
      this.set({ dirty });
      return;
    }
    this.flushSnapshot();
    this.edited = false;
    const { docId, view } = this.inputs;
    const saved = versionsLoaded(docId, view) ? { content: this.currentVersion()?.content ?? "" } : {};
    this.set({ dirty: false, ...saved });
  };

  // ---- saving and versions ----------------------------------------------

  readonly doSave = (): Promise<boolean> => {
    const { docId, view } = this.inputs;
    const saveKey = `${docId}\n${targetKeyOf(view)}`;
    const running = this.saves.get(saveKey);
    if (running) return running;
    if (!docId || !this.state.dirty) return Promise.resolve(false);
    const save = this.save(docId, view).finally(() => {
      this.saves.delete(saveKey);
      this.set({ saving: this.saves.size > 0 });
    });
    this.saves.set(saveKey, save);
    this.set({ saving: true });
    return save;
  };

  private async save(docId: string, view: DraftView): Promise<boolean> {
    const text = this.state.content;
    const key = targetKeyOf(view);
    try {
      if (view.editingAttachmentId) {
        await attachmentOps.createDraft(docId, view.editingAttachmentId, text);
      } else if (view.selection) {
        await draftOps.createDraft(docId, view.selection.chapterId, view.selection.paragraphId, text);
      }
    } catch (error) {
      console.error("[doSave] failed", error);
      showErrorToast(failureText(error, "error.saveFailed"));
      return false;
    }
    const open = this.isOpen(docId, key);
    if (open && this.state.content === text) {
      this.edited = false;
      this.set({ dirty: false });
    }
    if (key) this.keepOnlyUnsaved(docId, key, text, open);
    return true;
  }

  // After a save the target's snapshot holds exactly the text still unsaved:
  // none when that is the saved text; else the newer text, written anew so
  // that it counts as newer than the version just saved.
  private keepOnlyUnsaved(docId: string, key: string, saved: string, open: boolean): void {
    const unsaved = open ? this.state.content : (getDraftSnapshot(docId, key)?.content ?? saved);
    if (unsaved === saved) {
      if (open) this.dropPendingSnapshot();
      clearDraftSnapshot(docId, key);
    } else if (open) {
      this.pending = { docId, key, content: unsaved };
      this.flushSnapshot();
    } else {
      saveDraftSnapshot(docId, key, unsaved);
    }
  }

  // Completes with true when the version has become current, false when it
  // already was or the choice failed.
  readonly handleDraftSelect = async (draft: Version): Promise<boolean> => {
    const { docId, view } = this.inputs;
    if (!docId) return false;
    const key = targetKeyOf(view);
    const kept = this.state.content;
    this.edited = false;
    // Shown at once; the store follows after the reply.
    this.set({ dirty: false, content: draft.content });
    try {
      if (view.editingAttachmentId) {
        if (draft.id === this.currentAttachment()?.currentDraftId) return false;
        await attachmentOps.switchDraft(docId, view.editingAttachmentId, draft.id);
        return true;
      }
      if (view.selection) {
        const { chapterId, paragraphId } = view.selection;
        if (draft.id === findParagraph(chapterId, paragraphId)?.currentDraftId) return false;
        await updateParagraphDraftId(docId, chapterId, paragraphId, draft.id);
        return true;
      }
      return false;
    } catch (error) {
      showErrorToast(failureText(error, "editor.switchFailed"));
      if (this.isOpen(docId, key)) {
        this.edited = true;
        this.set({ content: kept, dirty: true });
      }
      return false;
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
