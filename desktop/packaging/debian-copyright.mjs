#!/usr/bin/env node
// Writes the package's machine-readable copyright file: the project's own part
// (TEMPLATE), with one paragraph per npm package bundled into the front end put
// in place of its @BUNDLED_PACKAGES@ line, each with the licence text its
// authors ship. LIST is the list the front-end build writes beside its manifest
// (dist-h5/.vite/third-party.json); without it, no package is bundled.
//
// Usage: debian-copyright.mjs TEMPLATE LIST OUTPUT
import { existsSync, readFileSync, writeFileSync } from "node:fs";

const [templateFile, listFile, outputFile] = process.argv.slice(2);
if (!outputFile) {
  console.error("usage: debian-copyright.mjs TEMPLATE LIST OUTPUT");
  process.exit(2);
}

// A field's further lines start with a space; an empty line is written " .",
// as a paragraph has no blank lines.
function continuation(text) {
  return text
    .split("\n")
    .map((line) => (line.trim() === "" ? " ." : ` ${line.trimEnd()}`))
    .join("\n");
}

// "Copyright (c) 2015 Ada" -> "2015 Ada": the field itself says copyright.
function holder(line) {
  return line.replace(/^copyright\b\s*/i, "").replace(/^(\(c\)|©)\s*/i, "");
}

// Debian points to its own copy of the GNU GPL instead of repeating it: a
// package shipping the full text (a dual-licensed one, say) keeps what comes
// before it and the pointer.
function withoutFullGpl(text) {
  const start = text.search(/^\s*GNU GENERAL PUBLIC LICENSE\s*$/m);
  if (start < 0 || !text.includes("Version 3, 29 June 2007")) return text;
  const pointer = "On Debian systems, the complete text of the GNU General Public License\nversion 3 can be found in /usr/share/common-licenses/GPL-3.\n";
  return `${text.slice(0, start).trimEnd()}\n\n${pointer}`;
}

function paragraph(bundled) {
  if (!bundled.license) throw new Error(`${bundled.name} ${bundled.version} names no licence`);
  if (!bundled.licenseText) throw new Error(`${bundled.name} ${bundled.version} ships no licence text`);
  const [first, ...others] = bundled.copyright.map(holder);
  const fields = [
    `Files: packages/client/node_modules/${bundled.name}/*`,
    `Copyright: ${first}`,
    ...others.map((other) => `           ${other}`),
    `License: ${bundled.license}`,
    continuation(withoutFullGpl(bundled.licenseText)),
    `Comment: ${bundled.name} ${bundled.version}${bundled.source ? ` (${bundled.source})` : ""},`,
    " bundled into /usr/share/lectorin/dist-h5/assets/.",
  ];
  return fields.join("\n") + "\n\n";
}

try {
  const bundled = existsSync(listFile) ? JSON.parse(readFileSync(listFile, "utf8")) : [];
  const template = readFileSync(templateFile, "utf8");
  if (!template.includes("@BUNDLED_PACKAGES@\n")) throw new Error(`${templateFile} has no @BUNDLED_PACKAGES@ line`);
  writeFileSync(outputFile, template.replace("@BUNDLED_PACKAGES@\n", bundled.map(paragraph).join("")));
} catch (error) {
  console.error(`debian-copyright: ${error.message}`);
  process.exit(1);
}
