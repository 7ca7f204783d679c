import type { ReactNode } from "react";
import { usePageVariantStore } from "../ui/hooks";

// The document list has no head bar inside the desktop window.
export function DesktopHeadGate({ children }: { children: ReactNode }) {
  const variant = usePageVariantStore((state) => state.pageVariant);
  return variant === "home" ? null : <>{children}</>;
}
