import { t } from "../../core/i18n/t";
import { showErrorToast } from "../../core/ui/toast";
import * as attachmentOps from "../stores/AttachmentStore";
import { AttachmentStore } from "../stores/AttachmentStore";
import { ChapterStore, loadChapters } from "../stores/ChapterStore";
import * as draftOps from "../stores/ParagraphDraftStore";
import { ParagraphStore, loadParagraphs } from "../stores/ParagraphStore";
import type { Template } from "../types";
import { runPool } from "./runPool";
import { pruneLoadedDocument } from "./snapshotPruning";

// What the boot reads of the draft manager and tells it.
export interface BootHost {
  docId(): string;
  template(): Template | null;
  openTargetKey(): string;
  booting(): boolean;
  setBooting(booting: boolean): void;
}

// Loads a document's texts into the stores when it opens: chapters,
// attachments, every chapter's paragraphs and their first page of versions,
// then the template's attachments, and drops the snapshots that hold nothing
// unsaved; later, chapters added after the boot and attachments of a template
// that became known late.
export class DocumentBoot {
  private seenChapters = new Set<string>();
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
  }

  async start(docId: string): Promise<void> {
    this.seenChapters = new Set();
    this.run += 1;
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
      await loadChapters(docId);
      await attachmentOps.loadAttachments(docId);
      if (!stillHeld()) return;
      const chapters = ChapterStore.getState().chapters;
      for (const chapter of chapters) this.seenChapters.add(chapter.id);
      await runPool(chapters, (chapter) => loadParagraphs(docId, chapter.id));
      if (!stillHeld()) return;
      // The first page of versions of every paragraph, a chapter per call.
      await runPool(chapters, (chapter) => draftOps.loadChapterDrafts(docId, chapter.id));
      const template = this.host.template();
      if (template && stillHeld()) {
        this.visitedTemplate = `${docId}:${template.id}`;
        for (const { type } of template.attachments) {
          if (!stillHeld()) return;
          await attachmentOps.ensureAttachment(docId, type);
          await attachmentOps.loadDrafts(docId, type);
        }
      }
      if (cancelled()) return;
      // Now the stores tell which snapshots still hold unsaved words.
      pruneLoadedDocument(docId, this.host.openTargetKey());
      this.host.setBooting(false);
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
