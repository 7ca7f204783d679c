import type { DiffRequest } from "./diff.worker";
import { diffTexts, type TextDiff } from "./textDiff";

// Texts this long together (in characters) are compared in a worker: a
// worker's start costs more than comparing shorter ones at once.
export const WORKER_THRESHOLD = 20_000;

interface Waiting {
  resolve: (diff: TextDiff) => void;
  older: string;
  newer: string;
}

// Compares texts, long ones in a worker of its own; without a worker (or
// when it fails) on the page itself. One runner per comparison view.
export class DiffRunner {
  private worker: Worker | null = null;
  private failed = false;
  private nextId = 0;
  private readonly waiting = new Map<number, Waiting>();

  compare(older: string, newer: string): Promise<TextDiff> {
    const worker = older.length + newer.length >= WORKER_THRESHOLD ? this.start() : null;
    if (!worker) return Promise.resolve(diffTexts(older, newer));
    const id = (this.nextId += 1);
    return new Promise((resolve) => {
      this.waiting.set(id, { resolve, older, newer });
      worker.postMessage({ id, older, newer } satisfies DiffRequest);
    });
  }

  dispose(): void {
    this.worker?.terminate();
    this.worker = null;
    this.waiting.clear();
  }

  private start(): Worker | null {
    if (this.worker || this.failed || typeof Worker === "undefined") return this.worker;
    try {
      this.worker = new Worker(new URL("./diff.worker.ts", import.meta.url), { type: "module" });
    } catch {
      this.failed = true;
      return null;
    }
    this.worker.onmessage = (event: MessageEvent<{ id: number; diff: TextDiff }>) => {
      const waiting = this.waiting.get(event.data.id);
      this.waiting.delete(event.data.id);
      waiting?.resolve(event.data.diff);
    };
    // A worker that cannot run: what it was given is compared here, and so is all that follows.
    this.worker.onerror = (event) => {
      event.preventDefault();
      console.error("[DiffRunner] worker failed", event.message);
      this.failed = true;
      this.worker?.terminate();
      this.worker = null;
      const waiting = [...this.waiting.values()];
      this.waiting.clear();
      for (const entry of waiting) entry.resolve(diffTexts(entry.older, entry.newer));
    };
    return this.worker;
  }
}
