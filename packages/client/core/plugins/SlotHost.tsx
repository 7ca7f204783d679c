import { Component, type ErrorInfo, type ReactNode } from "react";
import { getPlugins } from "./registry";
import type { SlotContext } from "./types";

// Runs every plugin's renderer for the slot in registry order, each given the
// node built so far. A renderer that throws leaves that node unchanged.
export function buildSlot(slot: string, ctx: SlotContext, defaults: ReactNode): ReactNode {
  let node = defaults;
  for (const plugin of getPlugins()) {
    const renderer = plugin.ui?.slots?.[slot];
    if (!renderer) continue;
    try {
      const next = renderer(node, ctx);
      if (next !== undefined) node = next;
    } catch (error) {
      console.error(`[SlotHost] plugin "${plugin.id}" slot "${slot}" render error:`, error);
    }
  }
  return node;
}

class SlotBoundary extends Component<{ children: ReactNode }, { failed: boolean }> {
  state = { failed: false };

  static getDerivedStateFromError() {
    return { failed: true };
  }

  componentDidCatch(error: unknown, _info: ErrorInfo) {
    console.error("[SlotHost] render error:", error);
  }

  render() {
    return this.state.failed ? null : this.props.children;
  }
}

const EMPTY_CONTEXT: SlotContext = {};

interface SlotHostProps {
  slot: string;
  ctx?: SlotContext;
  defaults?: ReactNode;
}

// A named place of the screen that plugins may fill, wrap or replace. A
// failure to draw it empties this slot alone; the rest of the page goes on.
export function SlotHost({ slot, ctx = EMPTY_CONTEXT, defaults }: SlotHostProps) {
  return <SlotBoundary>{buildSlot(slot, ctx, defaults)}</SlotBoundary>;
}
