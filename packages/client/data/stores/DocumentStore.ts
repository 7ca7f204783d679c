import { createStore } from "zustand/vanilla";
import { isPluginHandled, rpc } from "../../core/rpc/rpc";
import { eventBus } from "../eventBus";
import type { Document } from "../types";
import { bindHook } from "./bindHook";

export interface DocumentState {
  documents: Document[];
  loading: boolean;
}

export const DocumentStore = createStore<DocumentState>()(() => ({ documents: [], loading: false }));

export const useDocumentStore = bindHook(DocumentStore);

// Completes with true when the list arrived, so the caller knows it holds
// every document.
export async function loadDocuments(): Promise<boolean> {
  DocumentStore.setState({ loading: true });
  try {
    const documents = await rpc<Document[]>("documents.list", {});
    DocumentStore.setState({ documents });
    return true;
  } catch (error) {
    // A plugin has already dealt with it (for example by asking to sign in).
    if (isPluginHandled(error)) return false;
    console.error("[loadDocuments]", error);
    throw error;
  } finally {
    DocumentStore.setState({ loading: false });
  }
}

export async function createDocument(title: string, templateId: string): Promise<Document> {
  const document = await rpc<Document>("documents.create", { title, description: "", templateId });
  DocumentStore.setState((state) => ({ documents: [document, ...state.documents] }));
  eventBus.emit("doc:changed", { docId: document.id });
  return document;
}

export async function updateDocument(docId: string, changes: Partial<Document>): Promise<Document> {
  const document = await rpc<Document>("documents.update", { docId, ...changes });
  DocumentStore.setState((state) => ({
    documents: state.documents.map((entry) => (entry.id === docId ? document : entry)),
  }));
  return document;
}

export async function deleteDocument(docId: string): Promise<void> {
  await rpc("documents.delete", { docId });
  DocumentStore.setState((state) => ({
    documents: state.documents.filter((entry) => entry.id !== docId),
  }));
  eventBus.emit("doc:changed", { docId });
}
