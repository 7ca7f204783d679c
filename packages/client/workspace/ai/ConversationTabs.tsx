import { useT } from "../../core/i18n/useT";
import { formatDateTime } from "../../core/ui/format";
import type { TabMenuState } from "../../core/ui/TabContextMenu";
import { tabElementId, TabStrip } from "../../core/ui/TabStrip";
import type { Conversation } from "../../data/types";

interface ConversationTabsProps {
  conversations: readonly Conversation[];
  activeId: string | null;
  idBase: string;
  panelId: string;
  onActivate: (convId: string) => void;
  onClose: (convId: string) => void;
  onMenu: (state: TabMenuState, anchor: HTMLElement | null) => void;
}

// One tab per conversation; choosing one shows its turns in the panel below.
export function ConversationTabs({
  conversations,
  activeId,
  idBase,
  panelId,
  onActivate,
  onClose,
  onMenu,
}: ConversationTabsProps) {
  const t = useT();
  return (
    <TabStrip
      label={t("ai.conversations")}
      idBase={idBase}
      panelId={panelId}
      className="flex conv-tab-bar"
      entries={conversations.map((conversation) => ({
        key: conversation.id,
        label: formatDateTime(conversation.timeCreated),
        selected: conversation.id === activeId,
        attributes: { "data-conversation-id": conversation.id },
      }))}
      onSelect={(key) => onActivate(key)}
      onClose={(key) => onClose(key)}
      onMenu={(key, index, at) =>
        onMenu(
          { x: at.x, y: at.y, index, stage: "menu", action: "right" },
          document.getElementById(tabElementId(idBase, key)),
        )
      }
    />
  );
}
