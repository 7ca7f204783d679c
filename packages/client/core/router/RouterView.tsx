import { lazy, Suspense, useMemo, type ComponentType, type LazyExoticComponent } from "react";
import { useStore } from "zustand";
import { cn } from "../ui/cn";
import { PageContext } from "./PageContext";
import { routerStore, type PageDefinition } from "./router";

export interface PageModule extends PageDefinition {
  // Fetches the page's own load unit; called on its first visit only.
  load: () => Promise<ComponentType>;
}

const loaded = new Map<string, LazyExoticComponent<ComponentType>>();

function pageComponent(page: PageModule) {
  let component = loaded.get(page.path);
  if (!component) {
    component = lazy(() => page.load().then((Page) => ({ default: Page })));
    loaded.set(page.path, component);
  }
  return component;
}

function PageLoading() {
  return (
    <div className="flex flex-1 items-center justify-center">
      <div className="spinner" />
    </div>
  );
}

export function RouterView({ pages }: { pages: readonly PageModule[] }) {
  const stack = useStore(routerStore, (state) => state.stack);
  const byPath = useMemo(() => new Map(pages.map((page) => [page.path, page])), [pages]);
  return (
    <>
      {stack.map((entry, index) => {
        const page = byPath.get(entry.path);
        if (!page) return null;
        const Page = pageComponent(page);
        const visible = index === stack.length - 1;
        return (
          <div key={entry.key} className={cn("page flex flex-col flex-1 min-h-0", !visible && "hidden")}>
            <PageContext.Provider value={{ entry, visible }}>
              <Suspense fallback={<PageLoading />}>
                <Page />
              </Suspense>
            </PageContext.Provider>
          </div>
        );
      })}
    </>
  );
}
