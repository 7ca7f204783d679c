import { useEffect, useState } from "react";
import { useLanguage, useT } from "../../core/i18n/useT";
import { navigateTo } from "../../core/router/router";
import { isPluginHandled, rpc } from "../../core/rpc/rpc";
import { formatDateTime } from "../../core/ui/format";
import { Icon } from "../../core/ui/Icon";
import { pageVariantStore } from "../../core/ui/pageVariant";
import { LayoutShell } from "../../workspace/layout/LayoutShell";
import "./home.css";

interface DocumentSummary {
  id: string;
  title: string;
  timeCreated: string;
  timeUpdated: string;
}

type Works =
  | { state: "loading" }
  | { state: "ready"; documents: DocumentSummary[] }
  | { state: "failed"; message: string };

// The start page. For now it lists the works; creating, importing and the
// card menus join it with the document stores.
export function DocumentListPage() {
  const t = useT();
  const language = useLanguage();
  const [works, setWorks] = useState<Works>({ state: "loading" });

  useEffect(() => {
    pageVariantStore.getState().setBreadcrumb(t("brand.name"));
    return () => pageVariantStore.getState().setBreadcrumb("");
  }, [t, language]);

  useEffect(() => {
    rpc<DocumentSummary[]>("documents.list").then(
      (documents) => setWorks({ state: "ready", documents }),
      (error: Error) => {
        if (!isPluginHandled(error)) setWorks({ state: "failed", message: error.message });
      },
    );
  }, []);

  const content = (
    <div className="home-page">
      <div className="home-hero">
        <img src="/static/images/assets/logo.png" alt="" width={64} height={64} />
        <h1 className="home-brand">{t("brand.name")}</h1>
      </div>
      <section className="works-card">
        <div className="flex items-center justify-between mb-2">
          <h2 className="works-heading">{t("home.allWorks")}</h2>
          {works.state === "ready" && works.documents.length > 0 ? (
            <span className="home-count">{t("home.count", { n: works.documents.length })}</span>
          ) : null}
        </div>
        {works.state === "loading" ? (
          <div className="flex justify-center p-3">
            <div className="spinner" />
          </div>
        ) : works.state === "failed" ? (
          <div className="text-sm text-destructive p-3">{works.message}</div>
        ) : works.documents.length === 0 ? (
          <div className="empty-state">
            <Icon name="book" size={40} color="var(--muted-fg)" />
            <span className="text-sm text-muted">{t("doc.emptyHint")}</span>
          </div>
        ) : (
          <ul className="doc-list">
            {works.documents.map((document) => (
              <li
                key={document.id}
                className="doc-card hover-accent"
                onClick={() => navigateTo(`/pages/edit/index?docId=${encodeURIComponent(document.id)}`)}
              >
                <Icon name="book" size={18} color="var(--accent-warm)" />
                <span className="doc-title truncate">{document.title || t("common.untitled")}</span>
                <span className="text-xs text-muted shrink-0">
                  {t("home.timeUpdated", {
                    date: formatDateTime(document.timeUpdated || document.timeCreated),
                  })}
                </span>
              </li>
            ))}
          </ul>
        )}
      </section>
    </div>
  );

  return (
    <LayoutShell
      variant="home"
      content={content}
      footer={<span className="text-xs text-muted">{t("footer.copyright")}</span>}
    />
  );
}
