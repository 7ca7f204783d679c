import { Suspense, lazy, useEffect, useId, useRef, useState } from "react";
import type { MessageKey } from "../../core/i18n/messages/zh";
import { localize, type LocalizedText } from "../../core/i18n/t";
import { useLanguage, useT } from "../../core/i18n/useT";
import { usePageVisible } from "../../core/router/hooks";
import { navigateTo } from "../../core/router/router";
import { rpc } from "../../core/rpc/rpc";
import { Button } from "../../core/ui/Button";
import { Icon } from "../../core/ui/Icon";
import { charCount } from "../../core/ui/format";
import { Input } from "../../core/ui/Input";
import { pageVariantStore } from "../../core/ui/pageVariant";
import { showErrorToast, showToast } from "../../core/ui/toast";
import { eventBus } from "../../data/eventBus";
import { loadTemplates, useAttachmentStore } from "../../data/stores/AttachmentStore";
import { clearDraftSnapshot, keepSnapshotsOfDocuments } from "../../data/draft/snapshots";
import {
  DocumentStore,
  createDocument,
  deleteDocument,
  loadDocuments,
  updateDocument,
  useDocumentStore,
} from "../../data/stores/DocumentStore";
import type { Document } from "../../data/types";
import { LayoutShell } from "../../workspace/layout/LayoutShell";
import { DocumentCard } from "./DocumentCard";
import { ExportDialog } from "../../workspace/export/ExportDialog";
import { UndecodableTextError } from "./decodeText";
import { UnreadableDocxError } from "./docxText";
import { chooseImportFile, readImportFile } from "./importFile";
import { DeleteDialog, ImportProgressOverlay, ImportTextDialog, RenameDialog } from "./ListDialogs";
import { isTooLarge, type ImportStage } from "./listRules";
import { PreviousDataDirNotice } from "./PreviousDataDirNotice";
import { announceRecovery } from "./recoveryNotice";
import { TemplatePicker } from "./TemplatePicker";
import "./home.css";

// The Markdown renderer is fetched only once a template's summary is shown.
const Markdown = lazy(() =>
  import("../../core/ui/Markdown").then((module) => ({ default: module.Markdown })),
);

// `panel` names a panel of the editor to open with the work ("goals").
const openDocument = (docId: string, panel?: string) =>
  navigateTo(`/pages/edit/index?docId=${encodeURIComponent(docId)}${panel ? `&panel=${panel}` : ""}`).catch(
    () => {},
  );

const messageOf = (error: unknown) => (error instanceof Error ? error.message : "");

function loadAll(): void {
  // The stores log their own failures; the list stays as it was. Unsaved
  // text of documents no longer listed has nowhere to go back to.
  loadDocuments().then(
    (loaded) => {
      if (loaded) keepSnapshotsOfDocuments(DocumentStore.getState().documents.map((document) => document.id));
    },
    () => {},
  );
  loadTemplates().catch(() => {});
}

// What the writer is told when a chosen file cannot be imported.
function readFailure(error: unknown): MessageKey {
  if (error instanceof UndecodableTextError) return "home.importUndecodable";
  if (error instanceof UnreadableDocxError) return "home.importDocxFailed";
  return "home.importFailed";
}

// The start page: create or import a work, and the list of all works.
export function DocumentListPage() {
  const t = useT();
  const language = useLanguage();
  const documents = useDocumentStore((state) => state.documents);
  const loading = useDocumentStore((state) => state.loading);
  const templates = useAttachmentStore((state) => state.templates);

  const [title, setTitle] = useState("");
  const [templateId, setTemplateId] = useState("");
  const [creating, setCreating] = useState(false);
  const [importing, setImporting] = useState(false);
  // What the import is doing, for the writer to see while a long one runs.
  const [importStage, setImportStage] = useState<ImportStage>();
  const [importOpen, setImportOpen] = useState(false);
  const [importText, setImportText] = useState("");
  const [deleteTarget, setDeleteTarget] = useState<Document>();
  const [deleting, setDeleting] = useState(false);
  const [menuDocId, setMenuDocId] = useState<string>();
  const [renameTarget, setRenameTarget] = useState<Document>();
  const [renameText, setRenameText] = useState("");
  const [exportTarget, setExportTarget] = useState<Document>();
  // Marks read by handlers that may run twice before a render.
  const busy = useRef({ creating: false, importing: false });

  const template = templates.find((entry) => entry.id === templateId);
  const ready = Boolean(template) && title.trim() !== "";
  // A disabled button says what it waits for.
  const hintId = useId();
  const waitsFor = ready ? undefined : hintId;

  useEffect(() => {
    loadAll();
    void announceRecovery();
    return eventBus.on("auth:changed", (payload) => {
      if ((payload as { authed?: unknown } | undefined)?.authed === true) loadAll();
    });
  }, []);

  // Only while shown: kept below the editor, the list must not take the
  // editor's breadcrumb when the language changes.
  const visible = usePageVisible();
  useEffect(() => {
    if (!visible) return;
    pageVariantStore.getState().setBreadcrumb(t("brand.name"));
    return () => pageVariantStore.getState().setBreadcrumb("");
  }, [t, language, visible]);

  const create = async () => {
    const trimmed = title.trim();
    if (busy.current.creating || !trimmed || !template) return;
    busy.current.creating = true;
    setCreating(true);
    try {
      const created = await createDocument(trimmed, template.id);
      setTitle("");
      setTemplateId("");
      void openDocument(created.id);
    } catch (error) {
      console.error("[createDocument]", error);
    } finally {
      busy.current.creating = false;
      setCreating(false);
    }
  };

  const prerequisitesMet = () => {
    if (ready) return true;
    showToast(t("home.importPrereq"));
    return false;
  };

  const runImport = async (content: string) => {
    if (!template) return;
    busy.current.importing = true;
    setImporting(true);
    setImportStage({ kind: "splitting", characters: charCount(content) });
    try {
      const created = await rpc<{ id: string }>("documents.importText", {
        title: title.trim(),
        templateId: template.id,
        content,
      });
      void openDocument(created.id);
    } catch (error) {
      showErrorToast(messageOf(error) || t("home.importFailed"));
    } finally {
      busy.current.importing = false;
      setImporting(false);
      setImportStage(undefined);
    }
  };

  const importPasted = () => {
    if (busy.current.importing || !prerequisitesMet()) return;
    const text = importText.trim();
    if (!text) return;
    if (isTooLarge(text)) {
      showToast(t("home.importTooLarge"));
      return;
    }
    setImportOpen(false);
    setImportText("");
    void runImport(text);
  };

  const importFile = async () => {
    if (busy.current.importing || !prerequisitesMet()) return;
    const file = await chooseImportFile();
    if (!file || busy.current.importing) return;
    // A Word document takes a while to read: the overlay shows it meanwhile.
    busy.current.importing = true;
    setImporting(true);
    setImportStage({ kind: "reading" });
    let text: string;
    try {
      text = await readImportFile(file);
    } catch (error) {
      console.error("[importFile]", error);
      showErrorToast(t(readFailure(error)));
      return;
    } finally {
      busy.current.importing = false;
      setImporting(false);
      setImportStage(undefined);
    }
    if (!text.trim()) {
      showErrorToast(t("home.importFailed"));
      return;
    }
    if (isTooLarge(text)) {
      showToast(t("home.importTooLarge"));
      return;
    }
    await runImport(text);
  };

  const closeImport = () => {
    if (importing) return;
    setImportOpen(false);
    setImportText("");
  };

  const saveRename = async () => {
    const text = renameText.trim();
    if (!renameTarget || !text) return;
    try {
      await updateDocument(renameTarget.id, { title: text });
      setRenameTarget(undefined);
    } catch (error) {
      showErrorToast(messageOf(error) || t("common.renameFailed"));
    }
  };

  const confirmDelete = async () => {
    if (!deleteTarget) return;
    setDeleting(true);
    try {
      await deleteDocument(deleteTarget.id);
      clearDraftSnapshot(deleteTarget.id);
    } catch (error) {
      console.error("[deleteDocument]", error);
    } finally {
      setDeleting(false);
      setDeleteTarget(undefined);
    }
  };

  const summary = localize(template?.summary as LocalizedText, language);
  const description = localize(template?.desc as LocalizedText, language);

  const content = (
    <div className="home-page">
      <PreviousDataDirNotice hasWorks={documents.length > 0} />
      <section className="create-card">
        <h2 className="card-heading">{t("home.createWorks")}</h2>
        <TemplatePicker templates={templates} selected={template} onSelect={setTemplateId} />
        {template && (description || summary) ? (
          <div className="template-desc">
            {description ? <div className="template-desc-line">{description}</div> : null}
            {summary ? (
              <Suspense fallback={null}>
                <Markdown content={summary} />
              </Suspense>
            ) : null}
          </div>
        ) : null}
        <div className="create-row">
          <div className="create-title">
            <Input
              value={title}
              label={t("home.titleLabel")}
              placeholder={t("doc.newTitle")}
              onChange={setTitle}
              onEnter={() => void create()}
            />
          </div>
          <Button disabled={creating || !ready} aria-describedby={waitsFor} onClick={() => void create()}>
            {t("doc.create")}
          </Button>
          <Button
            variant="outline"
            disabled={importing || !ready}
            aria-describedby={waitsFor}
            onClick={() => setImportOpen(true)}
          >
            {importing ? t("home.importing") : t("home.importText")}
          </Button>
          <Button
            variant="outline"
            disabled={importing || !ready}
            aria-describedby={waitsFor}
            title={t("home.importFileHint")}
            onClick={() => void importFile()}
          >
            {t("home.importFile")}
          </Button>
        </div>
        {ready ? null : (
          <div className="create-hint" id={hintId}>
            {t("home.importPrereq")}
          </div>
        )}
      </section>

      <section className="works-card">
        <div className="works-head">
          <h2 className="card-heading">{t("home.allWorks")}</h2>
          {!loading && documents.length > 0 ? (
            <span className="home-count">{t("home.count", { n: documents.length })}</span>
          ) : null}
        </div>
        <div className="doc-list">
          {loading ? (
            <div className="doc-loading">
              <div className="spinner" />
            </div>
          ) : documents.length === 0 ? (
            <div className="empty-state">
              <Icon name="book" size={40} color="var(--muted-fg)" />
              <span className="text-sm text-muted">{t("doc.emptyHint")}</span>
            </div>
          ) : (
            documents.map((document) => (
              <DocumentCard
                key={document.id}
                document={document}
                templates={templates}
                menuOpen={menuDocId === document.id}
                onOpen={() => void openDocument(document.id)}
                onToggleMenu={() => setMenuDocId((open) => (open === document.id ? undefined : document.id))}
                onCloseMenu={() => setMenuDocId(undefined)}
                onRename={() => {
                  setRenameTarget(document);
                  setRenameText(document.title);
                }}
                onExport={() => setExportTarget(document)}
                onOpenGoals={() => void openDocument(document.id, "goals")}
                onDelete={() => setDeleteTarget(document)}
              />
            ))
          )}
        </div>
      </section>
    </div>
  );

  return (
    <LayoutShell
      variant="home"
      heading={t("brand.name")}
      content={content}
      footer={<span className="home-footer">{t("footer.copyright")}</span>}
    >
      <DeleteDialog
        // The deleted card's menu button is gone: the next card's title takes the focus.
        returnFocus={() =>
          document.querySelector(".doc-card .doc-open") ?? document.querySelector(".create-title input")
        }
        target={deleteTarget}
        deleting={deleting}
        onClose={() => setDeleteTarget(undefined)}
        onConfirm={() => void confirmDelete()}
      />
      <ImportTextDialog
        open={importOpen}
        text={importText}
        importing={importing}
        ready={ready}
        onChange={setImportText}
        onClose={closeImport}
        onConfirm={importPasted}
      />
      <RenameDialog
        target={renameTarget}
        text={renameText}
        onChange={setRenameText}
        onClose={() => setRenameTarget(undefined)}
        onSave={() => void saveRename()}
      />
      <ExportDialog target={exportTarget} onClose={() => setExportTarget(undefined)} />
      {importing ? <ImportProgressOverlay stage={importStage} /> : null}
    </LayoutShell>
  );
}
