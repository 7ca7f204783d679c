import { useLanguage, useT } from "../../core/i18n/useT";
import { Icon } from "../../core/ui/Icon";
import { Select } from "../../core/ui/Select";
import type { Template } from "../../data/types";
import { templateOptionLabel } from "./listRules";

interface TemplatePickerProps {
  templates: readonly Template[];
  selected: Template | undefined;
  onSelect: (id: string) => void;
}

const CLASSES = {
  root: "relative",
  trigger: "input template-picker",
  placeholder: "placeholder",
  list: "template-options",
  option: "template-option",
  selected: "checked",
  empty: "template-option muted",
};

export function TemplatePicker({ templates, selected, onSelect }: TemplatePickerProps) {
  const t = useT();
  const language = useLanguage();
  return (
    <Select
      value={selected?.id ?? ""}
      options={templates.map((template) => ({
        value: template.id,
        label: templateOptionLabel(template, language),
      }))}
      placeholder={t("home.templatePlaceholder")}
      emptyText={t("common.empty")}
      label={t("home.templateLabel")}
      classes={CLASSES}
      chevronSize={18}
      checkIcon={<Icon name="save" size={14} color="var(--accent-warm)" />}
      onSelect={onSelect}
    />
  );
}
