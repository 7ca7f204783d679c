import { createStore } from "zustand/vanilla";

// The page router: pages addressed in the fragment (#/pages/edit/index?docId=1),
// kept on a stack whose lower pages stay mounted but hidden. Every page the
// router shows has an entry in the browser history, so Back pops the stack.

export interface PageEntry {
  key: string;
  path: string;
  query: Record<string, string>;
}

export interface PageDefinition {
  path: string;
  title?: string;
}

interface RouterState {
  stack: PageEntry[];
}

export const routerStore = createStore<RouterState>()(() => ({ stack: [] }));

let table: readonly PageDefinition[] = [];
let session = "";
let counter = 0;

function newKey(): string {
  counter += 1;
  return `${session}:${counter}`;
}

// "/pages/edit/index?docId=1", "pages/edit/index" or "#/pages/…" → path and query.
export function parseAddress(address: string): { path: string; query: Record<string, string> } {
  const trimmed = address.replace(/^#/, "").replace(/^\/+/, "");
  const mark = trimmed.indexOf("?");
  const path = mark < 0 ? trimmed : trimmed.slice(0, mark);
  const query = Object.fromEntries(new URLSearchParams(mark < 0 ? "" : trimmed.slice(mark + 1)));
  return { path, query };
}

export function formatHash(entry: Pick<PageEntry, "path" | "query">): string {
  const search = new URLSearchParams(entry.query).toString();
  return `#/${entry.path}${search ? `?${search}` : ""}`;
}

function findPage(path: string): PageDefinition | undefined {
  return table.find((page) => page.path === path);
}

function entryFor(address: string): PageEntry {
  const { path, query } = parseAddress(address);
  return { key: newKey(), path, query };
}

function historyState(entry: PageEntry) {
  return { lectorinPage: entry.key };
}

function showTitle(): void {
  const stack = routerStore.getState().stack;
  const top = stack[stack.length - 1];
  const title = top && findPage(top.path)?.title;
  if (title) document.title = title;
}

function setStack(stack: PageEntry[]): void {
  routerStore.setState({ stack });
  showTitle();
}

function checked(address: string): PageEntry {
  const entry = entryFor(address);
  if (!findPage(entry.path)) throw new Error(`no such page: ${entry.path}`);
  return entry;
}

// Pushes a page on the stack.
export async function navigateTo(address: string): Promise<void> {
  const entry = checked(address);
  window.history.pushState(historyState(entry), "", formatHash(entry));
  setStack([...routerStore.getState().stack, entry]);
}

// Replaces the page on top.
export async function redirectTo(address: string): Promise<void> {
  const entry = checked(address);
  window.history.replaceState(historyState(entry), "", formatHash(entry));
  setStack([...routerStore.getState().stack.slice(0, -1), entry]);
}

// Discards every open page and shows the given one.
export async function reLaunch(address: string): Promise<void> {
  const entry = checked(address);
  window.history.replaceState(historyState(entry), "", formatHash(entry));
  setStack([entry]);
}

export function navigateBack(): void {
  if (routerStore.getState().stack.length > 1) window.history.back();
}

// Opens the page of the current address alone; an unknown page means home.
function openCurrentAddress(): void {
  let entry = entryFor(window.location.hash);
  if (!findPage(entry.path)) entry = { ...entry, path: table[0].path, query: {} };
  window.history.replaceState(historyState(entry), "", formatHash(entry));
  setStack([entry]);
}

function onPopState(event: PopStateEvent): void {
  const key = (event.state as { lectorinPage?: unknown } | null)?.lectorinPage;
  const stack = routerStore.getState().stack;
  const index = stack.findIndex((entry) => entry.key === key);
  if (index >= 0) {
    setStack(stack.slice(0, index + 1));
    return;
  }
  // An address the router did not push (typed by hand, or from before a
  // reload) starts a fresh stack.
  openCurrentAddress();
}

// Starts routing over the page table; the first page is the home page.
export function startRouter(pages: readonly PageDefinition[]): () => void {
  table = pages;
  session = Math.random().toString(36).slice(2, 8);
  openCurrentAddress();
  window.addEventListener("popstate", onPopState);
  return () => window.removeEventListener("popstate", onPopState);
}
