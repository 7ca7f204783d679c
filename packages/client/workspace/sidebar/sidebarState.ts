import { useLayoutEffect, useMemo, useRef, useState } from "react";
import { t } from "../../core/i18n/t";
import { showErrorToast } from "../../core/ui/toast";
import { createChapter, deleteChapter, reorderChapters, updateChapter } from "../../data/stores/ChapterStore";
import { updateDocument } from "../../data/stores/DocumentStore";
import {
  createParagraph,
  deleteParagraph,
  reorderParagraphs,
  updateParagraphName,
} from "../../data/stores/ParagraphStore";
import type { Chapter, Document, Paragraph } from "../../data/types";

export type RowMenuTarget =
  { kind: "chapter"; chapterId: string } | { kind: "paragraph"; chapterId: string; paragraphId: string };

export type PendingDeletion =
  | { kind: "chapter"; chapterId: string; name: string }
  | { kind: "paragraph"; chapterId: string; paragraphId: string; name: string };

export interface SidebarUiState {
  expanded: ReadonlySet<string>;
  titleEdit: string | null;
  titleMenuOpen: boolean;
  rowMenu: RowMenuTarget | null;
  chapterRename: { chapterId: string; text: string } | null;
  paragraphRename: { chapterId: string; paragraphId: string; text: string } | null;
  newParagraph: { chapterId: string; text: string } | null;
  newChapter: string | null;
  pendingDeletion: PendingDeletion | null;
  creatingChapter: boolean;
  creatingParagraph: boolean;
  deleting: boolean;
  // The tree row that Tab reaches (the tree is one Tab stop), and a row to
  // focus as soon as it is drawn (a chapter just created).
  focusKey: string | null;
  pendingFocus: string | null;
}

export interface SidebarInputs {
  docId: string;
  doc: Document | null;
  chapters: readonly Chapter[];
  paragraphsByChapter: Record<string, readonly Paragraph[] | undefined>;
  onSelectParagraph: (chapterId: string, paragraphId: string) => void;
  onSelectChapter: (chapterId: string) => void;
  onDocumentChange?: (doc: Document) => void;
  // A paragraph just created: the page opens it for writing.
  onParagraphCreated?: (chapterId: string, paragraphId: string) => void;
}

// The keys of the tree's rows.
export const chapterKey = (chapterId: string) => `c:${chapterId}`;
export const paragraphKey = (paragraphId: string) => `p:${paragraphId}`;
export const addParagraphKey = (chapterId: string) => `add:${chapterId}`;

// A field left for another control closes after this grace, so a click on
// its own button still lands.
export const BLUR_GRACE_MS = 150;

// Swaps the id at `index` with its neighbour `by` away; null when that leaves the list.
export function movedOrder(ids: readonly string[], index: number, by: -1 | 1): string[] | null {
  const other = index + by;
  if (other < 0 || other >= ids.length || index < 0 || index >= ids.length) return null;
  const next = [...ids];
  [next[index], next[other]] = [next[other], next[index]];
  return next;
}

export type SidebarActions = ReturnType<typeof useSidebarState>["actions"];

export function useSidebarState(inputs: SidebarInputs) {
  const [expanded, setExpanded] = useState<ReadonlySet<string>>(() => new Set());
  const [titleEdit, setTitleEdit] = useState<string | null>(null);
  const [titleMenuOpen, setTitleMenuOpen] = useState(false);
  const [rowMenu, setRowMenu] = useState<RowMenuTarget | null>(null);
  const [chapterRename, setChapterRename] = useState<SidebarUiState["chapterRename"]>(null);
  const [paragraphRename, setParagraphRename] = useState<SidebarUiState["paragraphRename"]>(null);
  const [newParagraph, setNewParagraph] = useState<SidebarUiState["newParagraph"]>(null);
  const [newChapter, setNewChapter] = useState<string | null>(null);
  const [pendingDeletion, setPendingDeletion] = useState<PendingDeletion | null>(null);
  const [creatingChapter, setCreatingChapter] = useState(false);
  const [creatingParagraph, setCreatingParagraph] = useState(false);
  const [deleting, setDeleting] = useState(false);
  const [focusKey, setFocusKey] = useState<string | null>(null);
  const [pendingFocus, setPendingFocus] = useState<string | null>(null);

  // What the handlers read: the latest values, so each handler is made once.
  const ui: SidebarUiState = {
    expanded,
    titleEdit,
    titleMenuOpen,
    rowMenu,
    chapterRename,
    paragraphRename,
    newParagraph,
    newChapter,
    pendingDeletion,
    creatingChapter,
    creatingParagraph,
    deleting,
    focusKey,
    pendingFocus,
  };
  const latest = useRef({ ui, inputs });
  useLayoutEffect(() => {
    latest.current = { ui, inputs };
  });
  // Marks read and set synchronously, so a second click while busy is ignored.
  const busy = useRef({ chapter: false, paragraph: false, deleting: false });

  // Another document closes any open row menu (adjusted while rendering).
  const [menuDocId, setMenuDocId] = useState(inputs.docId);
  if (menuDocId !== inputs.docId) {
    setMenuDocId(inputs.docId);
    setRowMenu(null);
  }

  const actions = useMemo(() => {
    const now = () => latest.current;
    return {
      onSelectParagraph: (chapterId: string, paragraphId: string) =>
        now().inputs.onSelectParagraph(chapterId, paragraphId),
      onSelectChapter: (chapterId: string) => now().inputs.onSelectChapter(chapterId),
      expand: (chapterId: string) =>
        setExpanded((held) => (held.has(chapterId) ? held : new Set(held).add(chapterId))),
      toggleExpanded: (chapterId: string) =>
        setExpanded((held) => {
          const next = new Set(held);
          if (!next.delete(chapterId)) next.add(chapterId);
          return next;
        }),
      toggleTitleMenu: () => {
        setRowMenu(null);
        setTitleMenuOpen((open) => !open);
      },
      closeTitleMenu: () => setTitleMenuOpen(false),
      startTitleEdit: () => {
        setTitleMenuOpen(false);
        setTitleEdit(now().inputs.doc?.title ?? "");
      },
      setTitleText: (text: string) => setTitleEdit(text),
      commitTitle: () => {
        const { ui: held, inputs: current } = now();
        if (held.titleEdit === null) return;
        const title = held.titleEdit.trim();
        setTitleEdit(null);
        latest.current = { ...latest.current, ui: { ...held, titleEdit: null } };
        const doc = current.doc;
        if (!title || !doc) return;
        updateDocument(doc.id, { title }).then(
          (updated) => current.onDocumentChange?.(updated),
          () => showErrorToast(t("error.saveFailed")),
        );
      },
      toggleRowMenu: (target: RowMenuTarget) => {
        setTitleMenuOpen(false);
        setRowMenu((open) => (open && JSON.stringify(open) === JSON.stringify(target) ? null : target));
      },
      closeRowMenu: () => setRowMenu(null),
      startChapterRename: (chapterId: string, title: string) => setChapterRename({ chapterId, text: title }),
      setChapterRenameText: (text: string) => setChapterRename((held) => (held ? { ...held, text } : held)),
      commitChapterRename: () => {
        const { ui: held, inputs: current } = now();
        const rename = held.chapterRename;
        if (!rename) return;
        setChapterRename(null);
        latest.current = { ...latest.current, ui: { ...held, chapterRename: null } };
        const title = rename.text.trim();
        if (!title) return;
        updateChapter(current.docId, rename.chapterId, { title }).catch(() =>
          showErrorToast(t("error.saveFailed")),
        );
      },
      startParagraphRename: (chapterId: string, paragraphId: string, name: string) =>
        setParagraphRename({ chapterId, paragraphId, text: name ?? "" }),
      setParagraphRenameText: (text: string) =>
        setParagraphRename((held) => (held ? { ...held, text } : held)),
      commitParagraphRename: () => {
        const { ui: held, inputs: current } = now();
        const rename = held.paragraphRename;
        if (!rename) return;
        setParagraphRename(null);
        latest.current = { ...latest.current, ui: { ...held, paragraphRename: null } };
        const name = rename.text.trim();
        if (!name) return;
        updateParagraphName(current.docId, rename.chapterId, rename.paragraphId, name).catch(() =>
          showErrorToast(t("error.saveFailed")),
        );
      },
      moveChapter: (index: number, by: -1 | 1) => {
        const { inputs: current } = now();
        const order = movedOrder(
          current.chapters.map((chapter) => chapter.id),
          index,
          by,
        );
        if (order) void reorderChapters(current.docId, order);
      },
      moveParagraph: (chapterId: string, index: number, by: -1 | 1) => {
        const { inputs: current } = now();
        const order = movedOrder(
          (current.paragraphsByChapter[chapterId] ?? []).map((paragraph) => paragraph.id),
          index,
          by,
        );
        if (order) void reorderParagraphs(current.docId, chapterId, order);
      },
      openNewParagraph: (chapterId: string) => setNewParagraph({ chapterId, text: "" }),
      setNewParagraphText: (text: string) => setNewParagraph((held) => (held ? { ...held, text } : held)),
      leaveNewParagraph: (chapterId: string) => {
        setTimeout(() => {
          setNewParagraph((held) => (held?.chapterId === chapterId ? null : held));
        }, BLUR_GRACE_MS);
      },
      createParagraph: async () => {
        const { ui: held, inputs: current } = now();
        const name = held.newParagraph?.text.trim() ?? "";
        const chapterId = held.newParagraph?.chapterId;
        if (busy.current.paragraph || !name || !chapterId) return;
        busy.current.paragraph = true;
        setCreatingParagraph(true);
        try {
          const created = await createParagraph(current.docId, chapterId, name);
          setNewParagraph((open) => (open?.chapterId === chapterId ? null : open));
          setFocusKey(paragraphKey(created.id));
          current.onParagraphCreated?.(chapterId, created.id);
        } finally {
          busy.current.paragraph = false;
          setCreatingParagraph(false);
        }
      },
      openNewChapter: () => setNewChapter(""),
      setNewChapterText: (text: string) => setNewChapter(text),
      leaveNewChapter: () => {
        setTimeout(() => setNewChapter(null), BLUR_GRACE_MS);
      },
      createChapter: async () => {
        const { ui: held, inputs: current } = now();
        const title = held.newChapter?.trim() ?? "";
        if (busy.current.chapter || !title) return;
        busy.current.chapter = true;
        setCreatingChapter(true);
        try {
          const created = await createChapter(current.docId, title);
          setNewChapter(null);
          setFocusKey(chapterKey(created.id));
          setPendingFocus(chapterKey(created.id));
        } finally {
          busy.current.chapter = false;
          setCreatingChapter(false);
        }
      },
      setFocusKey: (key: string) => setFocusKey(key),
      focusDone: () => setPendingFocus(null),
      closeNewParagraph: () => setNewParagraph(null),
      closeNewChapter: () => setNewChapter(null),
      askDelete: (deletion: PendingDeletion) => setPendingDeletion(deletion),
      cancelDelete: () => setPendingDeletion(null),
      confirmDelete: async () => {
        const { ui: held, inputs: current } = now();
        const deletion = held.pendingDeletion;
        if (!deletion || busy.current.deleting) return;
        busy.current.deleting = true;
        setDeleting(true);
        try {
          if (deletion.kind === "chapter") await deleteChapter(current.docId, deletion.chapterId);
          else await deleteParagraph(current.docId, deletion.chapterId, deletion.paragraphId);
          setPendingDeletion(null);
        } finally {
          busy.current.deleting = false;
          setDeleting(false);
        }
      },
    };
  }, []);

  return { ui, actions };
}
