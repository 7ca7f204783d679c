import { useEffect, useRef, useState, type ReactNode } from "react";
import { SlotHost } from "../../core/plugins/SlotHost";
import { usePageShownAgain } from "../../core/router/hooks";
import { reLaunch } from "../../core/router/router";
import { cn } from "../../core/ui/cn";
import { usePageVariantStore, useTheme } from "../../core/ui/hooks";
import { useT } from "../../core/i18n/useT";
import { anyDialogOpen, focusIfPresent, isComposing, tabbables } from "../../core/ui/focus";
import { IconButton } from "../../core/ui/IconButton";
import { pageVariantStore, type PageVariant } from "../../core/ui/pageVariant";
import { ResizablePanel } from "./ResizablePanel";
import { SettingsMenu } from "./SettingsMenu";
import { clampSidebarWidth, EDITOR_SPLIT_KEY, readSidebarWidth, storeSidebarWidth } from "./sizes";
import { ToastHost } from "./ToastHost";
import { useIsMobile } from "../../data/view/useIsMobile";
import "./layout.css";

interface LayoutShellProps {
  variant: PageVariant;
  sidebar?: ReactNode;
  editor?: ReactNode;
  ai?: ReactNode;
  content?: ReactNode;
  footer?: ReactNode;
  // The page's own controls in the head bar, before the settings.
  headExtra?: ReactNode;
  // When given, shown alone in place of the sidebar, the bars and the panels.
  focusView?: ReactNode;
  // The page's one first-level heading, for screen readers (the head bar
  // shows the same as its breadcrumb, when it is there).
  heading?: string;
  children?: ReactNode;
}

const LOGO = "/static/images/assets/logo.png";
const MOBILE_DRAWER_WIDTH = 260;
export const REGION_SHORTCUT = "F6 / Shift+F6";
// Clicks on these keep the mobile drawer open.
const KEEPS_DRAWER_OPEN = "[data-sidebar-region], [data-sidebar-open], [data-resizable-handle]";

const setSidebarOpen = (open: boolean) => pageVariantStore.getState().setSidebarOpen(open);

function Breadcrumb({ editor }: { editor: boolean }) {
  const breadcrumb = usePageVariantStore((state) => state.breadcrumb);
  if (editor) {
    if (!breadcrumb) return null;
    // Laid out right to left, so an overlong path loses its start, not its end.
    return (
      <div className="shell-breadcrumb shell-breadcrumb-editor truncate flex-1">
        <bdi>{breadcrumb}</bdi>
      </div>
    );
  }
  return <div className="shell-breadcrumb truncate">{breadcrumb}</div>;
}

function HeadLeft({ variant }: { variant: PageVariant }) {
  const t = useT();
  const sidebarOpen = usePageVariantStore((state) => state.sidebarOpen);
  if (variant === "editor") {
    return (
      <div className="flex items-center min-w-0 flex-1">
        {sidebarOpen ? null : (
          <IconButton
            icon="menu"
            size={18}
            color="var(--muted-fg)"
            label={t("layout.openSidebar")}
            shortcut={REGION_SHORTCUT}
            className="shell-open-sidebar hover-accent"
            data-sidebar-open=""
            onClick={(event) => {
              event.stopPropagation();
              setSidebarOpen(true);
            }}
          />
        )}
        <Breadcrumb editor />
      </div>
    );
  }
  const goesHome = variant === "settings" || variant === "custom";
  const logo = (
    <img src={LOGO} alt="" width={24} height={24} className="shrink-0" style={{ objectFit: "contain" }} />
  );
  return (
    <div className="shell-head-home flex items-center min-w-0">
      {goesHome ? (
        <button
          type="button"
          className="icon-button shell-home-button"
          aria-label={t("layout.backHome")}
          title={t("layout.backHome")}
          onClick={() => reLaunch("/pages/index/index").catch(() => {})}
        >
          {logo}
        </button>
      ) : (
        logo
      )}
      <Breadcrumb editor={false} />
    </div>
  );
}

function HeadBar({ variant, extra }: { variant: PageVariant; extra?: ReactNode }) {
  return (
    <header className="shell-head flex items-center gap-2 shrink-0">
      <div className="flex items-center flex-1 min-w-0">
        <SlotHost slot="main.head.left" defaults={<HeadLeft variant={variant} />} />
      </div>
      <SlotHost slot="main.head.middle" />
      <div className="flex items-center shrink-0" style={{ gap: 4, paddingRight: 8 }}>
        {extra}
        <SlotHost slot="main.head.right" defaults={<SettingsMenu showReviewStyle={variant === "editor"} />} />
      </div>
    </header>
  );
}

function FootBar({ footer }: { footer?: ReactNode }) {
  const Bar = footer ? "footer" : "div";
  return (
    <Bar className="shell-foot px-3 shrink-0" style={{ height: footer ? 34 : 0 }}>
      <SlotHost
        slot="main.foot"
        defaults={
          <div className="flex items-center h-full">
            <SlotHost slot="main.foot.left" />
            <span className="flex-1" />
            {footer}
            <span className="flex-1" />
            <SlotHost slot="main.foot.middle" />
            <SlotHost slot="main.foot.right" />
          </div>
        }
      />
    </Bar>
  );
}

function Heading({ text }: { text?: string }) {
  return text ? <h1 className="sr-only">{text}</h1> : null;
}

function EditorBody({
  mobile,
  editor,
  ai,
  heading,
}: {
  mobile: boolean;
  editor?: ReactNode;
  ai?: ReactNode;
  heading?: string;
}) {
  const t = useT();
  // The editor is the page's main content; the AI panel stands beside it.
  const editorPanel = (
    <main className="shell-region flex flex-col flex-1 min-h-0" data-f6-region="editor" tabIndex={-1}>
      <Heading text={heading} />
      <SlotHost slot="editorpanel" defaults={editor} />
    </main>
  );
  const aiPanel = (
    <aside
      className="shell-region flex flex-col flex-1 min-h-0"
      aria-label={t("ai.label")}
      data-f6-region="ai"
      tabIndex={-1}
    >
      <SlotHost slot="aipanel" defaults={ai} />
    </aside>
  );
  if (mobile) {
    return (
      <>
        <div
          className="shell-mobile-pane shell-mobile-editor"
          style={ai ? { borderBottom: "1px solid var(--border)" } : undefined}
        >
          {editorPanel}
        </div>
        {ai ? <div className="shell-mobile-pane shell-mobile-ai">{aiPanel}</div> : null}
      </>
    );
  }
  if (editor && ai) {
    return (
      <ResizablePanel storageKey={EDITOR_SPLIT_KEY} defaultRatio={0.5} className="flex-1 min-h-0">
        {editorPanel}
        {aiPanel}
      </ResizablePanel>
    );
  }
  return <div className="flex flex-col flex-1 min-w-0 min-h-0">{editor ? editorPanel : aiPanel}</div>;
}

// Where F6 lands in a region: its main control (`data-f6-target`), else its
// first control, else the region itself.
function focusRegion(region: HTMLElement): void {
  const target = Array.from(region.querySelectorAll<HTMLElement>("[data-f6-target]")).find(
    (element) => !(element as HTMLTextAreaElement).disabled,
  );
  (target ?? tabbables(region)[0] ?? region).focus();
}

const REGIONS = ["sidebar", "editor", "ai"] as const;

// The region F6 (or Shift+F6) goes to from the one holding the focus; a
// sidebar folded away counts too, and opens.
interface Region {
  name: string;
  element?: HTMLElement;
}

function nextRegion(root: HTMLElement, backwards: boolean): Region {
  const present = REGIONS.flatMap((name): Region[] => {
    const element = root.querySelector<HTMLElement>(`[data-f6-region="${name}"]`);
    if (element && !element.closest("[inert]")) return [{ name, element }];
    return name === "sidebar" ? [{ name }] : [];
  });
  const current = present.findIndex((region) => region.element?.contains(document.activeElement));
  const step = backwards ? -1 : 1;
  const from = current < 0 ? (backwards ? 0 : -1) : current;
  return present[(from + step + present.length) % present.length];
}

// The frame every page renders into: head bar, body and footer bar, and for
// the editor a collapsible, resizable sidebar. Every region is a slot that
// plugins may wrap or replace.
export function LayoutShell({
  variant,
  sidebar,
  editor,
  ai,
  content,
  footer,
  headExtra,
  focusView,
  heading,
  children,
}: LayoutShellProps) {
  const t = useT();
  const theme = useTheme();
  const root = useRef<HTMLDivElement>(null);
  const mobile = useIsMobile();
  const sidebarOpen = usePageVariantStore((state) => state.sidebarOpen);
  const [sidebarWidth, setSidebarWidth] = useState(readSidebarWidth);
  const [resizing, setResizing] = useState(false);
  const widthNow = useRef(sidebarWidth);
  useEffect(() => {
    widthNow.current = sidebarWidth;
  }, [sidebarWidth]);
  const isEditor = variant === "editor";

  useEffect(() => {
    pageVariantStore.getState().setPageVariant(variant);
  }, [variant]);
  usePageShownAgain(() => pageVariantStore.getState().setPageVariant(variant));

  // Open beside the text in a wide window, out of the way in a narrow one.
  useEffect(() => {
    setSidebarOpen(!mobile);
  }, [mobile]);

  // Dragging the sidebar's edge; listened for on the document so the drag
  // survives the pointer leaving the thin handle.
  useEffect(() => {
    if (!isEditor || mobile) return;
    let stopDrag: (() => void) | undefined;
    const onDown = (event: MouseEvent) => {
      const target = event.target instanceof Element ? event.target : null;
      if (!target?.closest("[data-sidebar-resizer]")) return;
      event.preventDefault();
      const startX = event.clientX;
      const startWidth = widthNow.current;
      setResizing(true);
      const onMove = (move: MouseEvent) => {
        const width = clampSidebarWidth(startWidth + move.clientX - startX);
        setSidebarWidth(width);
        storeSidebarWidth(width);
      };
      const onUp = () => stopDrag?.();
      stopDrag = () => {
        setResizing(false);
        document.removeEventListener("mousemove", onMove);
        document.removeEventListener("mouseup", onUp);
        stopDrag = undefined;
      };
      document.addEventListener("mousemove", onMove);
      document.addEventListener("mouseup", onUp);
    };
    document.addEventListener("mousedown", onDown);
    return () => {
      document.removeEventListener("mousedown", onDown);
      stopDrag?.();
    };
  }, [isEditor, mobile]);

  // In a narrow window a click anywhere but the drawer closes it.
  useEffect(() => {
    if (!isEditor || !mobile) return;
    const onClick = (event: MouseEvent) => {
      const keeps = event
        .composedPath()
        .some((node) => node instanceof Element && node.matches(KEEPS_DRAWER_OPEN));
      if (!keeps) setSidebarOpen(false);
    };
    document.addEventListener("click", onClick);
    return () => document.removeEventListener("click", onClick);
  }, [isEditor, mobile]);

  // F6 and Shift+F6 move the focus between the sidebar, the text and the AI panel.
  const sidebarFocusWanted = useRef(false);
  const focusing = Boolean(focusView);
  useEffect(() => {
    if (!isEditor) return;
    const onKeyDown = (event: KeyboardEvent) => {
      if (event.key !== "F6" || event.ctrlKey || event.altKey || event.metaKey || anyDialogOpen()) return;
      if (!root.current || root.current.closest(".hidden")) return;
      event.preventDefault();
      // In focus mode the text is the one region left; F6 brings the focus back to it.
      if (focusing) {
        const text = root.current.querySelector<HTMLElement>('[data-f6-region="editor"]');
        if (text) focusRegion(text);
        return;
      }
      const next = nextRegion(root.current, event.shiftKey);
      if (next.element) {
        focusRegion(next.element);
        return;
      }
      sidebarFocusWanted.current = true;
      setSidebarOpen(true);
    };
    document.addEventListener("keydown", onKeyDown);
    return () => document.removeEventListener("keydown", onKeyDown);
  }, [isEditor, focusing]);
  useEffect(() => {
    if (!sidebarOpen || !sidebarFocusWanted.current) return;
    sidebarFocusWanted.current = false;
    const region = root.current?.querySelector<HTMLElement>('[data-f6-region="sidebar"]');
    if (region && !mobile) focusRegion(region);
  }, [sidebarOpen, mobile]);

  // The narrow window's drawer takes the focus when it opens, closes on
  // Escape, and gives the focus back to the button that opened it.
  const drawerOpen = isEditor && mobile && sidebarOpen;
  const drawer = useRef<HTMLElement>(null);
  useEffect(() => {
    if (!drawerOpen || !drawer.current) return;
    const opener = document.activeElement;
    const element = drawer.current;
    const shell = root.current;
    sidebarFocusWanted.current = false;
    focusRegion(element);
    return () => {
      if (!element.contains(document.activeElement) && document.activeElement !== document.body) return;
      if (!focusIfPresent(opener)) focusIfPresent(shell?.querySelector("[data-sidebar-open]"));
    };
  }, [drawerOpen]);

  const sidepanel = <SlotHost slot="sidepanel" defaults={sidebar} />;

  const body = isEditor ? (
    <EditorBody mobile={mobile} editor={editor} ai={ai} heading={heading} />
  ) : content ? (
    <main className="flex flex-1 min-w-0 min-h-0 overflow-y-auto">
      <Heading text={heading} />
      {content}
    </main>
  ) : null;

  const main = (
    <div
      className="shell-main flex flex-col flex-1 min-w-0 min-h-0"
      onClick={mobile ? () => setSidebarOpen(false) : undefined}
    >
      <SlotHost slot="main.head" defaults={<HeadBar variant={variant} extra={headExtra} />} />
      <SlotHost
        slot="main.body"
        defaults={
          <div
            className={cn("shell-body flex flex-1 min-w-0 min-h-0", mobile ? "flex-col overflow-y-auto" : "")}
          >
            {body}
          </div>
        }
      />
      <FootBar footer={footer} />
    </div>
  );

  if (focusView) {
    return (
      <div
        ref={root}
        className={cn("shell-root flex flex-col", theme === "dark" && "dark")}
        data-variant={variant}
      >
        <main className="shell-region flex flex-col flex-1 min-h-0" data-f6-region="editor" tabIndex={-1}>
          <Heading text={heading} />
          {focusView}
        </main>
        {children}
        <ToastHost />
      </div>
    );
  }

  return (
    <div
      ref={root}
      className={cn("shell-root flex flex-col", theme === "dark" && "dark")}
      data-variant={variant}
    >
      <div className={cn("shell-row flex flex-1 min-h-0", mobile && "flex-col")}>
        {isEditor && !mobile ? (
          <>
            <nav
              className="shell-sidebar shrink-0"
              aria-label={t("sidebar.label")}
              data-sidebar-region=""
              data-f6-region="sidebar"
              tabIndex={-1}
              // Folded away, its controls leave the Tab order too.
              inert={!sidebarOpen}
              style={{
                width: sidebarOpen ? sidebarWidth : 0,
                transition: resizing ? "none" : "width 0.25s ease",
              }}
            >
              <div className="h-full" style={{ width: sidebarWidth }}>
                {sidepanel}
              </div>
            </nav>
            {sidebarOpen ? (
              <div className="resize-handle" data-resizable-handle="" data-sidebar-resizer="" />
            ) : null}
          </>
        ) : null}
        {isEditor && mobile && sidebarOpen ? (
          <div
            className="shell-drawer-layer"
            onKeyDown={(event) => {
              if (event.key !== "Escape" || isComposing(event.nativeEvent)) return;
              event.stopPropagation();
              setSidebarOpen(false);
            }}
          >
            <div className="shell-drawer-backdrop" onClick={() => setSidebarOpen(false)} />
            <nav
              ref={drawer}
              className="shell-drawer"
              aria-label={t("sidebar.label")}
              data-sidebar-region=""
              data-f6-region="sidebar"
              tabIndex={-1}
              style={{ width: MOBILE_DRAWER_WIDTH }}
            >
              {sidepanel}
            </nav>
          </div>
        ) : null}
        <SlotHost slot="main" defaults={main} />
      </div>
      {children}
      <ToastHost />
    </div>
  );
}
