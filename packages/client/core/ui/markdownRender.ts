import type { Element, Nodes, Root } from "hast";
import { toJsxRuntime, type Components } from "hast-util-to-jsx-runtime";
import { urlAttributes } from "html-url-attributes";
import type { ReactElement } from "react";
import { Fragment, jsx, jsxs } from "react/jsx-runtime";
import { defaultUrlTransform } from "react-markdown";
import remarkGfm from "remark-gfm";
import remarkParse from "remark-parse";
import remarkRehype from "remark-rehype";
import { unified } from "unified";
import { visit } from "unist-util-visit";

// The steps react-markdown takes, with one processor for the whole page: it
// builds a new one, extensions and all, for every render, which dominates
// the cost of drawing an answer block by block.
const processor = unified().use(remarkParse).use(remarkGfm).use(remarkRehype, { allowDangerousHtml: true });

function makeSafe(tree: Root): void {
  visit(tree, (node: Nodes, index, parent) => {
    // Raw HTML of the text is shown as the text it is.
    if (node.type === "raw" && parent && typeof index === "number") {
      parent.children[index] = { type: "text", value: node.value };
      return index;
    }
    if (node.type === "element") filterAddresses(node);
    return undefined;
  });
}

// Only relative, http, https, irc, ircs, mailto and xmpp addresses survive.
function filterAddresses(element: Element): void {
  for (const [attribute, tags] of Object.entries(urlAttributes)) {
    if (!Object.hasOwn(element.properties, attribute)) continue;
    if (tags !== null && !tags.includes(element.tagName)) continue;
    const value = element.properties[attribute];
    element.properties[attribute] = defaultUrlTransform(String(value ?? ""));
  }
}

export function renderMarkdownBlock(text: string, components: Components): ReactElement {
  const tree = processor.runSync(processor.parse(text)) as Root;
  makeSafe(tree);
  return toJsxRuntime(tree, {
    Fragment,
    jsx,
    jsxs,
    components,
    ignoreInvalidStyle: true,
    passKeys: true,
    passNode: true,
  });
}
