import { createContext } from "react";
import type { PageEntry } from "./router";

export interface PageContextValue {
  entry: PageEntry;
  visible: boolean;
}

export const PageContext = createContext<PageContextValue | undefined>(undefined);
