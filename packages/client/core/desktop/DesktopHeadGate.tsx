import type { ReactNode } from "react";
import { useT } from "../i18n/useT";
import { SETTINGS_SHORTCUT } from "../settings/launchSettings";
import { openSettingsDialog } from "../settings/settingsDialogStore";
import { usePageVariantStore } from "../ui/hooks";
import { IconButton } from "../ui/IconButton";

// The document list has no head bar inside the desktop window: only its gear
// stays, at the top right.
export function DesktopHeadGate({ children }: { children: ReactNode }) {
  const t = useT();
  const variant = usePageVariantStore((state) => state.pageVariant);
  if (variant !== "home") return <>{children}</>;
  return (
    <div className="desktop-home-head">
      <IconButton
        icon="gear"
        size={24}
        label={t("common.settings")}
        shortcut={SETTINGS_SHORTCUT}
        className="shell-gear hover-accent"
        aria-haspopup="dialog"
        onClick={openSettingsDialog}
      />
    </div>
  );
}
