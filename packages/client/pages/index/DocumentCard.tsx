import { useId, useRef } from "react";
import { useLanguage, useT } from "../../core/i18n/useT";
import { Icon } from "../../core/ui/Icon";
import { IconButton } from "../../core/ui/IconButton";
import { Menu } from "../../core/ui/Menu";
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
  onOpenGoals: () => void;
  onDelete: () => void;
}

// One work of the list: the card opens it (its title is the button the
// keyboard reaches), "⋯" opens its menu.
export function DocumentCard({
  document,
  templates,
  menuOpen,
  onOpen,
  onToggleMenu,
  onCloseMenu,
  onRename,
  onExport,
  onOpenGoals,
  onDelete,
}: DocumentCardProps) {
  const t = useT();
  const language = useLanguage();
  const more = useRef<HTMLButtonElement>(null);
  const metaId = useId();
  const title = document.title || t("common.untitled");
  const meta = documentMetaLine(document, templates, language, (date) => t("home.timeUpdated", { date }));

  return (
    <div className="doc-card" data-doc-id={document.id} onClick={onOpen}>
      <Icon name="book" size={18} color="var(--accent-warm)" className="doc-icon" />
      <div className="doc-text">
        <button
          type="button"
          className="doc-open doc-title truncate"
          aria-describedby={meta ? metaId : undefined}
          onClick={(event) => {
            event.stopPropagation();
            onOpen();
          }}
        >
          {title}
        </button>
        {meta ? (
          <div className="doc-meta truncate" id={metaId}>
            {meta}
          </div>
        ) : null}
        {document.description ? <div className="doc-desc truncate">{document.description}</div> : null}
      </div>
      <div className="relative shrink-0" onClick={(event) => event.stopPropagation()}>
        <IconButton
          ref={more}
          icon="more"
          size={16}
          label={t("common.actionsFor", { name: title })}
          className="doc-more hover-accent"
          aria-haspopup="menu"
          aria-expanded={menuOpen}
          onClick={onToggleMenu}
        />
        {menuOpen ? (
          <Menu
            anchor={more}
            label={t("common.actionsFor", { name: title })}
            className="doc-menu"
            itemClassName="doc-menu-item"
            dangerClassName="danger"
            maskClassName="picker-mask"
            onClose={onCloseMenu}
            entries={[
              { label: t("common.rename"), onSelect: onRename },
              { label: t("common.export"), onSelect: onExport },
              { label: t("goals.open"), onSelect: onOpenGoals },
              { label: t("common.delete"), danger: true, onSelect: onDelete },
            ]}
          />
        ) : null}
      </div>
    </div>
  );
}
