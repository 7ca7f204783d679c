import { useState } from "react";
import { useLanguage, useT } from "../../core/i18n/useT";
import { cn } from "../../core/ui/cn";
import { Icon } from "../../core/ui/Icon";
import type { Template } from "../../data/types";
import { templateOptionLabel } from "./listRules";

interface TemplatePickerProps {
  templates: readonly Template[];
  selected: Template | undefined;
  onSelect: (id: string) => void;
}

export function TemplatePicker({ templates, selected, onSelect }: TemplatePickerProps) {
  const t = useT();
  const language = useLanguage();
  const [open, setOpen] = useState(false);

  return (
    <div className="relative">
      <div
        className={cn("input template-picker", !selected && "placeholder")}
        role="combobox"
        aria-expanded={open}
        onClick={() => setOpen((shown) => !shown)}
      >
        <span className="flex-1 truncate">
          {selected ? templateOptionLabel(selected, language) : t("home.templatePlaceholder")}
        </span>
        <Icon name="chevronDown" size={18} color="var(--muted-fg)" />
      </div>
      {open ? (
        <>
          <div className="picker-mask" onClick={() => setOpen(false)} />
          <div className="template-options" role="listbox">
            {templates.length === 0 ? (
              <div className="template-option muted">{t("common.empty")}</div>
            ) : (
              templates.map((template) => {
                const checked = template.id === selected?.id;
                return (
                  <div
                    key={template.id}
                    className={cn("template-option", checked && "checked")}
                    role="option"
                    aria-selected={checked}
                    onClick={() => {
                      onSelect(template.id);
                      setOpen(false);
                    }}
                  >
                    <span className="flex-1 truncate">{templateOptionLabel(template, language)}</span>
                    {checked ? <Icon name="save" size={14} color="var(--accent-warm)" /> : null}
                  </div>
                );
              })
            )}
          </div>
        </>
      ) : null}
    </div>
  );
}
