import MarkdownIt from "markdown-it";
import { useMemo } from "react";
import { cn } from "./cn";

// Raw HTML stays text; only web, relay-chat, mail and xmpp addresses and
// relative ones survive as links.
const SAFE_ADDRESS = /^(https?:|ircs?:|mailto:|xmpp:|[^a-z]|[a-z+.-]+(?:[^a-z+.:-]|$))/i;

const renderer = new MarkdownIt({ html: false, linkify: true, breaks: false });
renderer.validateLink = (address) => SAFE_ADDRESS.test(address.trim());

export function renderMarkdown(content: string): string {
  return renderer.render(content);
}

export function Markdown({ content, className }: { content: string; className?: string }) {
  const html = useMemo(() => renderMarkdown(content), [content]);
  // The renderer escapes all HTML of the text itself, so this is its own markup only.
  return <div className={cn("md-content", className)} dangerouslySetInnerHTML={{ __html: html }} />;
}
