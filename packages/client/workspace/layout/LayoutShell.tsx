import { useEffect, useRef, useState, type ReactNode } from "react";
import { SlotHost } from "../../core/plugins/SlotHost";
import { usePageShownAgain } from "../../core/router/hooks";
import { reLaunch } from "../../core/router/router";
import { cn } from "../../core/ui/cn";
import { usePageVariantStore, useTheme } from "../../core/ui/hooks";
import { Icon } from "../../core/ui/Icon";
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
  children?: ReactNode;
}

const LOGO = "/static/images/assets/logo.png";
const MOBILE_DRAWER_WIDTH = 260;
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
  const sidebarOpen = usePageVariantStore((state) => state.sidebarOpen);
  if (variant === "editor") {
    return (
      <div className="flex items-center min-w-0 flex-1">
        {sidebarOpen ? null : (
          <div
            className="shell-open-sidebar hover-accent"
            role="button"
            aria-label="open sidebar"
            data-sidebar-open=""
            onClick={(event) => {
              event.stopPropagation();
              setSidebarOpen(true);
            }}
          >
            <Icon name="menu" size={18} color="var(--muted-fg)" />
          </div>
        )}
        <Breadcrumb editor />
      </div>
    );
  }
  const goesHome = variant === "settings" || variant === "custom";
  return (
    <div className="shell-head-home flex items-center min-w-0">
      <img
        src={LOGO}
        alt=""
        width={24}
        height={24}
        className="shrink-0"
        style={{ objectFit: "contain", cursor: goesHome ? "pointer" : undefined }}
        onClick={goesHome ? () => reLaunch("/pages/index/index").catch(() => {}) : undefined}
      />
      <Breadcrumb editor={false} />
    </div>
  );
}

function HeadBar({ variant, extra }: { variant: PageVariant; extra?: ReactNode }) {
  return (
    <div className="shell-head flex items-center gap-2 shrink-0">
      <div className="flex items-center flex-1 min-w-0">
        <SlotHost slot="main.head.left" defaults={<HeadLeft variant={variant} />} />
      </div>
      <SlotHost slot="main.head.middle" />
      <div className="flex items-center shrink-0" style={{ gap: 4, paddingRight: 8 }}>
        {extra}
        <SlotHost slot="main.head.right" defaults={<SettingsMenu showReviewStyle={variant === "editor"} />} />
      </div>
    </div>
  );
}

function FootBar({ footer }: { footer?: ReactNode }) {
  return (
    <div className="shell-foot px-3 shrink-0" style={{ height: footer ? 34 : 0 }}>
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
    </div>
  );
}

function EditorBody({ mobile, editor, ai }: { mobile: boolean; editor?: ReactNode; ai?: ReactNode }) {
  const editorPanel = <SlotHost slot="editorpanel" defaults={editor} />;
  const aiPanel = <SlotHost slot="aipanel" defaults={ai} />;
  if (mobile) {
    return (
      <>
        <div
          className="shell-mobile-pane"
          style={ai ? { borderBottom: "1px solid var(--border)" } : undefined}
        >
          {editorPanel}
        </div>
        {ai ? <div className="shell-mobile-pane">{aiPanel}</div> : null}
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
  children,
}: LayoutShellProps) {
  const theme = useTheme();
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

  const sidepanel = <SlotHost slot="sidepanel" defaults={sidebar} />;

  const body = isEditor ? (
    <EditorBody mobile={mobile} editor={editor} ai={ai} />
  ) : content ? (
    <div className="flex flex-1 min-w-0 min-h-0 overflow-y-auto">{content}</div>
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
      <div className={cn("shell-root flex flex-col", theme === "dark" && "dark")} data-variant={variant}>
        {focusView}
        {children}
        <ToastHost />
      </div>
    );
  }

  return (
    <div className={cn("shell-root flex flex-col", theme === "dark" && "dark")} data-variant={variant}>
      <div className={cn("shell-row flex flex-1 min-h-0", mobile && "flex-col")}>
        {isEditor && !mobile ? (
          <>
            <div
              className="shell-sidebar shrink-0"
              data-sidebar-region=""
              style={{
                width: sidebarOpen ? sidebarWidth : 0,
                transition: resizing ? "none" : "width 0.25s ease",
              }}
            >
              <div className="h-full" style={{ width: sidebarWidth }}>
                {sidepanel}
              </div>
            </div>
            {sidebarOpen ? (
              <div className="resize-handle" data-resizable-handle="" data-sidebar-resizer="" />
            ) : null}
          </>
        ) : null}
        {isEditor && mobile && sidebarOpen ? (
          <div className="shell-drawer-layer">
            <div className="shell-drawer-backdrop" onClick={() => setSidebarOpen(false)} />
            <div className="shell-drawer" data-sidebar-region="" style={{ width: MOBILE_DRAWER_WIDTH }}>
              {sidepanel}
            </div>
          </div>
        ) : null}
        <SlotHost slot="main" defaults={main} />
      </div>
      {children}
      <ToastHost />
    </div>
  );
}
