import { createElement, type ComponentType } from "react";
import { useLanguage } from "../i18n/useT";
import { getPlugins } from "./registry";

// Which plugin provides extension page N never changes while the page lives.
const resolved = new Map<number, ComponentType | undefined>();

function resolvePage(index: number): ComponentType | undefined {
  if (!resolved.has(index)) {
    const provider = getPlugins().find((plugin) => plugin.pages?.custom?.[index]);
    resolved.set(index, provider?.pages?.custom?.[index]);
  }
  return resolved.get(index);
}

export function CustomPageSlot({ index }: { index: number }) {
  const language = useLanguage();
  const Page = resolvePage(index);
  // The cache gives the same component on every render, so its state holds.
  if (Page) return createElement(Page);
  return (
    <div className="flex items-center justify-center h-full text-muted" style={{ minHeight: 200 }}>
      {language === "en" ? `Custom page ${index} is not registered` : `扩展页面 ${index} 未注册`}
    </div>
  );
}
