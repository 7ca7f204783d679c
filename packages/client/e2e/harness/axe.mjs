// axe-core, the accessibility engine, run inside a page of the harness's Chromium.
import fs from "node:fs";
import { createRequire } from "node:module";

const axeSource = fs.readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

// The rules of WCAG 2.0 and 2.1, levels A and AA.
export const WCAG_AA_TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa"];

// The violations axe finds in the page as it is now, one line per element:
// "rule: what it asks — selector: why it fails". `within`, a selector, looks
// at that part of the page only.
export async function accessibilityViolations(page, tags = WCAG_AA_TAGS, within = undefined) {
  // Evaluated by the browser's debugging channel: the page's own security
  // policy, which refuses inline scripts, stays as it is.
  if (!(await page.evaluate(() => "axe" in window))) await page.evaluate(axeSource);
  const violations = await page.evaluate(
    async ({ runOnly, part }) => {
      const result = await window.axe.run(part ? document.querySelector(part) : document, {
        runOnly: { type: "tag", values: runOnly },
        resultTypes: ["violations"],
      });
      return result.violations.map((violation) => ({
        id: violation.id,
        help: violation.help,
        nodes: violation.nodes.map((node) => `${node.target.join(" ")}: ${node.failureSummary}`),
      }));
    },
    { runOnly: tags, part: within },
  );
  return violations.flatMap((violation) =>
    violation.nodes.map((node) => `${violation.id}: ${violation.help} — ${node}`),
  );
}
