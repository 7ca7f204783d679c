import { t } from "../../core/i18n/t";
import { showErrorToast } from "../../core/ui/toast";
import * as attachmentOps from "../stores/AttachmentStore";
import { AttachmentStore } from "../stores/AttachmentStore";
import { ChapterStore } from "../stores/ChapterStore";
import * as draftOps from "../stores/ParagraphDraftStore";
import { ParagraphStore, findParagraph, loadOutline, loadParagraphs } from "../stores/ParagraphStore";
import { getLastView, type LastView } from "../view/lastView";
import type { Template } from "../types";
import { runPool } from "./runPool";

const VERSION_LOADS = 5;
import { pruneLoadedDocument } from "./snapshotPruning";

// What the boot reads of the draft manager and tells it.
export interface BootHost {
  docId(): string;
  template(): Template | null;
  openTargetKey(): string;
  booting(): boolean;
  setBooting(booting: boolean): void;
  setTextsLoading(loading: boolean): void;
}

// Loads a document's texts into the stores when it opens: its outline
// (chapters and their paragraphs), attachments and the template's attachments,
// which is all the page needs to be drawn and the open paragraph to be
// edited; then, in the background, the first page of versions of every
// paragraph, the open chapter first, and drops the snapshots that hold
// nothing unsaved. Later, chapters added after the boot and attachments of a
// template that became known late.
export class DocumentBoot {
  private seenChapters = new Set<string>();
  // Chapters whose versions the background load has still to ask for.
  private versionQueue: string[] = [];
  // The target key of the paragraph whose versions the boot brought, until
  // the page opens it (`takePrefetched`).
  private prefetchedKey = "";
  private bootedDocument: string | undefined;
  private run = 0;
  private inProgress = false;
  private visitedTemplate = "";

  constructor(private readonly host: BootHost) {}

  // The page went away or moved on: a running boot stops at its next check.
  cancel(): void {
    this.run += 1;
    this.inProgress = false;
    this.visitedTemplate = "";
    this.versionQueue = [];
    this.prefetchedKey = "";
  }

  async start(docId: string): Promise<void> {
    this.seenChapters = new Set();
    this.run += 1;
    this.versionQueue = [];
    this.prefetchedKey = "";
    if (!docId) return;
    const run = this.run;
    if (docId !== this.bootedDocument) {
      this.bootedDocument = docId;
      this.host.setBooting(true);
    }
    this.inProgress = true;
    const cancelled = (): boolean => run !== this.run;
    const stillHeld = (): boolean => !cancelled() && ChapterStore.getState().docId === docId;
    try {
      const attachments = attachmentOps
        .loadAttachments(docId)
        .then(() => this.loadTemplateAttachments(docId, stillHeld));
      const lastView = getLastView(docId);
      const outline = loadOutline(docId).then(() => this.prefetchReopened(docId, lastView));
      await Promise.all([outline, attachments]);
      if (!stillHeld()) return;
      const chapters = ChapterStore.getState().chapters;
      for (const chapter of chapters) this.seenChapters.add(chapter.id);
      // The chapter the page reopens on comes first.
      const first = lastView?.type === "paragraph" || lastView?.type === "chapter" ? lastView.chapterId : "";
      const chapterIds = chapters.map((chapter) => chapter.id);
      const order = [...chapterIds.filter((id) => id === first), ...chapterIds.filter((id) => id !== first)];
      if (cancelled()) return;
      this.host.setTextsLoading(true);
      this.host.setBooting(false);
      void this.loadVersions(docId, run, order);
    } catch (error) {
      console.error("[boot] failed to load document", error);
      if (!cancelled()) {
        this.host.setBooting(false);
        showErrorToast(t("error.loadFailed"));
      }
    } finally {
      if (!cancelled()) {
        this.inProgress = false;
        this.visitTemplateAttachments();
      }
    }
  }

  // The versions of the paragraph the page will reopen on, once the outline
  // tells its current version: the editor opens with its text.
  private async prefetchReopened(docId: string, lastView: LastView | null): Promise<void> {
    if (lastView?.type !== "paragraph" || !findParagraph(lastView.chapterId, lastView.paragraphId)) return;
    try {
      await draftOps.loadDrafts(docId, lastView.chapterId, lastView.paragraphId);
      this.prefetchedKey = `p:${lastView.chapterId}/${lastView.paragraphId}`;
    } catch {
      // The page asks again when it opens the paragraph, and says so if that fails.
    }
  }

  // True, once, when the target's versions were just brought by the boot, so
  // opening it needs no second call.
  takePrefetched(key: string): boolean {
    const taken = key !== "" && key === this.prefetchedKey;
    this.prefetchedKey = "";
    return taken;
  }

  // The versions of the template's attachments, all at once.
  private async loadTemplateAttachments(docId: string, stillHeld: () => boolean): Promise<void> {
    const template = this.host.template();
    if (!template || !stillHeld()) return;
    this.visitedTemplate = `${docId}:${template.id}`;
    await Promise.all(
      template.attachments.map(async ({ type }) => {
        await attachmentOps.ensureAttachment(docId, type);
        if (stillHeld()) await attachmentOps.loadDrafts(docId, type);
      }),
    );
  }

  // The first page of versions of every paragraph, a chapter per call, five
  // at a time; a chapter the page shows goes first (`prefer`).
  private async loadVersions(docId: string, run: number, chapterIds: string[]): Promise<void> {
    const cancelled = (): boolean => run !== this.run;
    // A queue of this run's own: a cancelled run's workers never take from the next one's.
    const queue = [...chapterIds];
    this.versionQueue = queue;
    draftOps.awaitChapterDrafts(docId, chapterIds);
    const worker = async (): Promise<void> => {
      for (let next = queue.shift(); next !== undefined; next = queue.shift()) {
        if (cancelled()) return;
        // Already brought by a load of its own (the chapter the page opened on).
        if (draftOps.chapterDraftsHeld(docId, next)) continue;
        await draftOps.loadChapterDrafts(docId, next);
      }
    };
    try {
      await Promise.all(Array.from({ length: VERSION_LOADS }, worker));
      if (cancelled()) return;
      // Now the stores tell which snapshots still hold unsaved words.
      pruneLoadedDocument(docId, this.host.openTargetKey());
    } catch (error) {
      console.error("[boot] failed to load document", error);
      if (!cancelled()) showErrorToast(t("error.loadFailed"));
    } finally {
      if (!cancelled()) {
        draftOps.stopAwaitingChapterDrafts(docId);
        this.host.setTextsLoading(false);
      }
    }
  }

  // The page shows this chapter, or a paragraph of it: its versions are asked
  // for before the other chapters' that wait.
  prefer(chapterId: string): void {
    const at = this.versionQueue.indexOf(chapterId);
    if (at <= 0) return;
    this.versionQueue.splice(at, 1);
    this.versionQueue.unshift(chapterId);
  }

  loadChaptersAddedLater(): void {
    const docId = this.host.docId();
    if (!docId || this.host.booting() || ChapterStore.getState().docId !== docId) return;
    const added = ChapterStore.getState().chapters.filter((chapter) => !this.seenChapters.has(chapter.id));
    if (added.length === 0) return;
    for (const chapter of added) this.seenChapters.add(chapter.id);
    runPool(added, async (chapter) => {
      if (ChapterStore.getState().docId !== docId) return;
      await loadParagraphs(docId, chapter.id);
      const paragraphs = ParagraphStore.getState().paragraphsByChapter[chapter.id] ?? [];
      await runPool(paragraphs, (paragraph) => draftOps.loadDrafts(docId, chapter.id, paragraph.id));
    }).catch(() => {
      // A chapter that fails to load shows as empty; the writer can reopen the document.
    });
  }

  // Loads the attachments of a template that became known after the boot
  // began. Waits for a running boot, which loads them itself, so no version
  // list is asked for twice.
  visitTemplateAttachments(): void {
    const docId = this.host.docId();
    const template = this.host.template();
    if (!docId || !template || this.inProgress) return;
    const visit = `${docId}:${template.id}`;
    if (visit === this.visitedTemplate) return;
    this.visitedTemplate = visit;
    const loaded = new Set(Object.keys(AttachmentStore.getState().draftsByAttachment));
    const holdsAnother = (): boolean => {
      const held = AttachmentStore.getState().docId;
      return held !== null && held !== docId;
    };
    void (async () => {
      for (const { type } of template.attachments) {
        if (holdsAnother()) return;
        if (loaded.has(type) && AttachmentStore.getState().docId === docId) continue;
        await attachmentOps.ensureAttachment(docId, type);
        await attachmentOps.loadDrafts(docId, type);
      }
    })().catch(() => {
      // Not shown: the attachment's view asks again when opened.
    });
  }
}
