import type { PageModule } from "../router/RouterView";

// The page table. The first page is the home page; each page is its own
// load unit, fetched on its first visit.
export const pages: readonly PageModule[] = [
  {
    path: "pages/index/index",
    title: "润文斋",
    load: () => import("../../pages/index").then((module) => module.DocumentListPage),
  },
  {
    path: "pages/edit/index",
    title: "编辑",
    load: () => import("../../pages/edit").then((module) => module.DocumentEditPage),
  },
  {
    path: "pages/settings/index",
    load: () => import("../../pages/settings").then((module) => module.SettingsRoutePage),
  },
  ...Array.from({ length: 10 }, (_, i) => ({
    path: `pages/custom/${i + 1}`,
    load: () => import("../../pages/custom").then((module) => module.customPages[i]),
  })),
];
