import { useEffect, type ReactNode } from "react";
import { SlotHost } from "../../core/plugins/SlotHost";
import { usePageShownAgain } from "../../core/router/hooks";
import { reLaunch } from "../../core/router/router";
import { cn } from "../../core/ui/cn";
import { usePageVariantStore, useTheme } from "../../core/ui/hooks";
import { pageVariantStore, type PageVariant } from "../../core/ui/pageVariant";
import { SettingsMenu } from "./SettingsMenu";
import { ToastHost } from "./ToastHost";
import "./layout.css";

interface LayoutShellProps {
  variant: PageVariant;
  content?: ReactNode;
  editor?: ReactNode;
  footer?: ReactNode;
  children?: ReactNode;
}

const LOGO = "/static/images/assets/logo.png";

function HeadLeft({ variant }: { variant: PageVariant }) {
  const breadcrumb = usePageVariantStore((state) => state.breadcrumb);
  const goesHome = variant === "settings" || variant === "custom";
  return (
    <div className="flex items-center min-w-0" style={{ fontSize: 20, fontWeight: 600, paddingLeft: 12 }}>
      <img
        src={LOGO}
        alt=""
        width={24}
        height={24}
        className="shrink-0"
        style={{ objectFit: "contain", cursor: goesHome ? "pointer" : undefined }}
        onClick={goesHome ? () => reLaunch("/pages/index/index").catch(() => {}) : undefined}
      />
      <span className="truncate" style={{ paddingLeft: 12 }}>
        {breadcrumb}
      </span>
    </div>
  );
}

function HeadBar({ variant }: { variant: PageVariant }) {
  return (
    <div className="shell-head flex items-center gap-2 shrink-0">
      <div className="flex-1 min-w-0">
        <SlotHost slot="main.head.left" defaults={<HeadLeft variant={variant} />} />
      </div>
      <SlotHost slot="main.head.middle" />
      <div className="flex items-center shrink-0" style={{ gap: 4, paddingRight: 8 }}>
        <SlotHost slot="main.head.right" defaults={<SettingsMenu />} />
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

// The frame every page renders into: head bar, body and footer bar, each a
// slot that plugins may wrap or replace.
export function LayoutShell({ variant, content, editor, footer, children }: LayoutShellProps) {
  const theme = useTheme();
  useEffect(() => {
    pageVariantStore.getState().setPageVariant(variant);
  }, [variant]);
  usePageShownAgain(() => pageVariantStore.getState().setPageVariant(variant));

  const body = variant === "editor" ? editor : content;
  const main = (
    <div className="flex flex-col flex-1 min-w-0">
      <SlotHost slot="main.head" defaults={<HeadBar variant={variant} />} />
      <SlotHost
        slot="main.body"
        defaults={<div className="shell-body flex flex-1 overflow-y-auto">{body}</div>}
      />
      <FootBar footer={footer} />
    </div>
  );

  return (
    <div className={cn("shell-root flex flex-col", theme === "dark" && "dark")} data-variant={variant}>
      <div className="flex flex-1 min-h-0">
        <SlotHost slot="main" defaults={main} />
      </div>
      {children}
      <ToastHost />
    </div>
  );
}
