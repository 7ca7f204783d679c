import { useEffect } from "react";
import { t } from "../../core/i18n/t";
import { useLanguage } from "../../core/i18n/useT";
import { getSettingsPageLabel } from "../../core/plugins/lifecycle";
import { SlotHost } from "../../core/plugins/SlotHost";
import { usePageVisible } from "../../core/router/hooks";
import { pageVariantStore } from "../../core/ui/pageVariant";
import { LayoutShell } from "../../workspace/layout/LayoutShell";

export function SettingsRoutePage() {
  const language = useLanguage();
  const visible = usePageVisible();

  useEffect(() => {
    if (!visible) return;
    const label = getSettingsPageLabel();
    pageVariantStore.getState().setBreadcrumb(label);
    document.title = label;
  }, [visible, language]);

  useEffect(
    () => () => {
      pageVariantStore.getState().setBreadcrumb("");
      document.title = t("brand.name");
    },
    [],
  );

  return (
    <LayoutShell
      variant="settings"
      heading={getSettingsPageLabel()}
      content={<SlotHost slot="settings.body" />}
      footer={<span className="text-xs text-muted">{t("footer.copyright")}</span>}
    />
  );
}
