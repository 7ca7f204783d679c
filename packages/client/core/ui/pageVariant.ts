import { createStore } from "zustand/vanilla";

export type PageVariant = "home" | "editor" | "settings" | "custom";

interface PageVariantState {
  sidebarOpen: boolean;
  breadcrumb: string;
  pageVariant: PageVariant | undefined;
  setSidebarOpen: (open: boolean) => void;
  closeSidebar: () => void;
  setBreadcrumb: (text: string) => void;
  setPageVariant: (variant: PageVariant) => void;
}

// Shared by the page frame and the pages: what the frame shows around the page.
export const pageVariantStore = createStore<PageVariantState>()((set) => ({
  sidebarOpen: true,
  breadcrumb: "",
  pageVariant: undefined,
  setSidebarOpen: (sidebarOpen) => set({ sidebarOpen }),
  closeSidebar: () => set({ sidebarOpen: false }),
  setBreadcrumb: (breadcrumb) => set({ breadcrumb }),
  setPageVariant: (pageVariant) => set({ pageVariant }),
}));
