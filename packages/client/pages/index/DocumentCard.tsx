import { useLanguage, useT } from "../../core/i18n/useT";
import { Icon } from "../../core/ui/Icon";
import type { Document, Template } from "../../data/types";
import { documentMetaLine } from "./listRules";

interface DocumentCardProps {
  document: Document;
  templates: readonly Template[];
  menuOpen: boolean;
  onOpen: () => void;
  onToggleMenu: () => void;
  onCloseMenu: () => void;
  onRename: () => void;
  onExport: () => void;
  onDelete: () => void;
}

export function DocumentCard({
  document,
  templates,
  menuOpen,
  onOpen,
  onToggleMenu,
  onCloseMenu,
  onRename,
  onExport,
  onDelete,
}: DocumentCardProps) {
  const t = useT();
  const language = useLanguage();
  const meta = documentMetaLine(document, templates, language, (date) => t("home.timeUpdated", { date }));
  // Each entry closes the menu before it acts.
  const entry = (action: () => void) => () => {
    onCloseMenu();
    action();
  };

  return (
    <div className="doc-card" data-doc-id={document.id} onClick={onOpen}>
      <Icon name="book" size={18} color="var(--accent-warm)" className="doc-icon" />
      <div className="doc-text">
        <div className="doc-title truncate">{document.title || t("common.untitled")}</div>
        {meta ? <div className="doc-meta truncate">{meta}</div> : null}
        {document.description ? <div className="doc-desc truncate">{document.description}</div> : null}
      </div>
      <div className="relative shrink-0" onClick={(event) => event.stopPropagation()}>
        <div className="doc-more hover-accent" role="button" aria-label="more" onClick={onToggleMenu}>
          <Icon name="more" size={16} />
        </div>
        {menuOpen ? (
          <>
            <div className="picker-mask" onClick={onCloseMenu} />
            <div className="doc-menu" role="menu">
              <div className="doc-menu-item" role="menuitem" onClick={entry(onRename)}>
                {t("common.rename")}
              </div>
              <div className="doc-menu-item" role="menuitem" onClick={entry(onExport)}>
                {t("common.export")}
              </div>
              <div className="doc-menu-item danger" role="menuitem" onClick={entry(onDelete)}>
                {t("common.delete")}
              </div>
            </div>
          </>
        ) : null}
      </div>
    </div>
  );
}
