import type { ComponentType } from "react";
import { useT } from "../../core/i18n/useT";
import { CustomPageSlot } from "../../core/plugins/CustomPageSlot";
import { LayoutShell } from "../../workspace/layout/LayoutShell";

export function CustomPageTemplate({ index }: { index: number }) {
  const t = useT();
  return (
    <LayoutShell
      variant="custom"
      heading={t("brand.name")}
      content={
        <div className="h-full overflow-y-auto flex-1">
          <CustomPageSlot index={index} />
        </div>
      }
    />
  );
}

// CustomPage1 … CustomPage10, one per extension address.
export const customPages: ComponentType[] = Array.from({ length: 10 }, (_, i) => {
  const CustomPage = () => <CustomPageTemplate index={i + 1} />;
  CustomPage.displayName = `CustomPage${i + 1}`;
  return CustomPage;
});
