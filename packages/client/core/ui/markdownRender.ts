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

// One walk over the tree: raw HTML becomes text, addresses are filtered and
// footnote ids made this answer's own.
function makeSafe(tree: Root, idPrefix: string): void {
  visit(tree, (node: Nodes, index, parent) => {
    // Raw HTML of the text is shown as the text it is.
    if (node.type === "raw" && parent && typeof index === "number") {
      parent.children[index] = { type: "text", value: node.value };
      return index;
    }
    if (node.type !== "element") return undefined;
    filterAddresses(node);
    if (idPrefix) ownIds(node, idPrefix);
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

// The ids remark gives footnotes ("user-content-fn-1") are the same in every
// answer; `idPrefix` makes them, and the links to them, this answer's own.
const CLOBBERED = "user-content-";

function ownIds(element: Element, idPrefix: string): void {
  const { id, href } = element.properties;
  if (typeof id === "string" && id.startsWith(CLOBBERED)) element.properties.id = idPrefix + id;
  if (typeof href === "string" && href.startsWith(`#${CLOBBERED}`)) {
    element.properties.href = `#${idPrefix}${href.slice(1)}`;
  }
}

export function renderMarkdownBlock(text: string, components: Components, idPrefix = ""): ReactElement {
  const tree = processor.runSync(processor.parse(text)) as Root;
  makeSafe(tree, idPrefix);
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
