import { rpc } from "../../core/rpc/rpc";

// Where the budget cut a block: the end that lost text, and how much.
export interface ContextCut {
  at: "start" | "end";
  omitted: number;
}

// One block of the work as the AI reads it with every request of a conversation.
export interface ContextBlock {
  label: string;
  chars: number;
  cut: false | ContextCut;
  text: string;
}

export interface AiContext {
  blocks: ContextBlock[];
  totalChars: number;
  budget: number;
  estimatedTokens: number;
}

// Built by the server with the code that builds "ai.chat"'s context, so it
// is what the AI receives, not a guess.
export function loadAiContext(docId: string, convId: string): Promise<AiContext> {
  return rpc<AiContext>("ai.context", { docId, convId });
}

const numbers = new Intl.NumberFormat("en");

export function formatCount(count: number): string {
  return numbers.format(count);
}
