import type { MouseEvent } from "react";
import { cn } from "../../core/ui/cn";
import { formatDateTime } from "../../core/ui/format";
import { Icon } from "../../core/ui/Icon";
import type { TabMenuState } from "../../core/ui/TabContextMenu";
import type { Conversation } from "../../data/types";

interface ConversationTabsProps {
  conversations: readonly Conversation[];
  activeId: string | null;
  onActivate: (convId: string) => void;
  onClose: (convId: string) => void;
  onMenu: (state: TabMenuState) => void;
}

export function ConversationTabs({
  conversations,
  activeId,
  onActivate,
  onClose,
  onMenu,
}: ConversationTabsProps) {
  const openMenu = (event: MouseEvent<HTMLDivElement>, index: number) => {
    if (!event.currentTarget.closest(".conv-tab-bar")) return;
    event.preventDefault();
    onMenu({ x: event.clientX, y: event.clientY, index, stage: "menu", action: "right" });
  };
  return (
    <div className="flex conv-tab-bar" style={{ width: "100%" }}>
      {conversations.map((conversation, index) => (
        <div
          key={conversation.id}
          className={cn("tab flex items-center gap-1 tab-row", conversation.id === activeId && "active")}
          style={{ borderRight: "1px solid var(--border)" }}
          data-conversation-id={conversation.id}
          onClick={() => onActivate(conversation.id)}
          onContextMenu={(event) => openMenu(event, index)}
        >
          <span>{formatDateTime(conversation.timeCreated)}</span>
          <span
            className="tab-close text-muted"
            role="button"
            aria-label="close"
            onClick={(event) => {
              event.stopPropagation();
              onClose(conversation.id);
            }}
          >
            <Icon name="close" size={14} />
          </span>
        </div>
      ))}
    </div>
  );
}
