import { useEffect, useLayoutEffect, useState, type ReactNode } from "react";
import { useLanguage } from "../i18n/useT";
import { getPlugins } from "../plugins/registry";
import { SlotHost } from "../plugins/SlotHost";
import { cn } from "../ui/cn";
import { useTheme } from "../ui/hooks";
import { subscribeSystemTheme } from "../ui/theme";
import { ErrorBoundary } from "./ErrorBoundary";
import { listenForUnhandledRejections } from "./unhandledRejection";

function pluginStyles(): string {
  return getPlugins()
    .map((plugin) => plugin.styles)
    .filter(Boolean)
    .join("\n");
}

// The root frame around whatever page is current.
export function App({ children }: { children: ReactNode }) {
  const theme = useTheme();
  const language = useLanguage();
  // The registry never changes once the entry installed it.
  const [styles] = useState(pluginStyles);

  useEffect(() => subscribeSystemTheme(), []);
  useEffect(() => listenForUnhandledRejections(), []);
  useLayoutEffect(() => {
    document.documentElement.style.colorScheme = theme;
  }, [theme]);
  // Screen readers pick their voice, and fonts their glyphs, by the page's language.
  useLayoutEffect(() => {
    document.documentElement.lang = language === "zh" ? "zh-CN" : "en";
  }, [language]);

  return (
    <div className={cn("app", theme === "dark" && "dark")}>
      {styles ? <style>{styles}</style> : null}
      <ErrorBoundary>
        {children}
        <SlotHost slot="root" />
      </ErrorBoundary>
    </div>
  );
}
