import { diffTexts } from "./textDiff";

// Compares long texts away from the page, so typing and scrolling go on meanwhile.
export interface DiffRequest {
  id: number;
  older: string;
  newer: string;
}

self.onmessage = (event: MessageEvent<DiffRequest>) => {
  const { id, older, newer } = event.data;
  self.postMessage({ id, diff: diffTexts(older, newer) });
};
