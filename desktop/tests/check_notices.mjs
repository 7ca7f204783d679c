#!/usr/bin/env node
// Checks the third-party notices shipped with the front end, and the Debian
// copyright file, against the npm packages themselves:
// - every runtime dependency of the front end is listed;
// - every listed package is a runtime package (npm's lock file says which are
//   only for development), named with the licence its own package.json gives,
//   and followed by its licence text;
// - the copyright file has a paragraph for each, under the same licence.
// Prints each fault and exits 1 when there is one.
//
// Usage: check_notices.mjs NOTICES COPYRIGHT CLIENT_DIR
import { readFileSync } from "node:fs";
import { join } from "node:path";

const [noticesFile, copyrightFile, clientDir] = process.argv.slice(2);
const faults = [];

function readJson(file) {
  return JSON.parse(readFileSync(file, "utf8"));
}

function licenceOf(manifest) {
  const licence = manifest.license ?? manifest.licenses;
  if (Array.isArray(licence)) return licence.map((entry) => entry.type ?? entry).join(" OR ");
  return typeof licence === "object" ? licence.type : licence;
}

// Sections start with a rule line, then "name version" and "License: X".
function readNotices(text) {
  return text
    .split(/^={20,}$/m)
    .slice(1)
    .map((section) => {
      const [heading, licenceLine, ...rest] = section.trim().split("\n");
      const separator = heading.lastIndexOf(" ");
      return {
        name: heading.slice(0, separator),
        version: heading.slice(separator + 1),
        licence: licenceLine.replace(/^License: /, ""),
        body: rest.filter((line) => !line.startsWith("Source: ")).join("\n"),
      };
    });
}

// The installed copies of a package, by version, from npm's lock file.
function lockedPackages(lock) {
  const byName = new Map();
  for (const [path, entry] of Object.entries(lock.packages)) {
    if (!path.includes("node_modules/")) continue;
    const name = path.slice(path.lastIndexOf("node_modules/") + "node_modules/".length);
    if (!byName.has(name)) byName.set(name, []);
    byName.get(name).push({ path, ...entry });
  }
  return byName;
}

const notices = readNotices(readFileSync(noticesFile, "utf8"));
const copyright = readFileSync(copyrightFile, "utf8");
const manifest = readJson(join(clientDir, "package.json"));
const locked = lockedPackages(readJson(join(clientDir, "package-lock.json")));

if (notices.length === 0) faults.push(`${noticesFile} lists no package`);
for (const name of Object.keys(manifest.dependencies ?? {})) {
  if (!notices.some((notice) => notice.name === name)) faults.push(`runtime dependency ${name} is not listed`);
}
for (const notice of notices) {
  const label = `${notice.name} ${notice.version}`;
  const copy = (locked.get(notice.name) ?? []).find((entry) => entry.version === notice.version);
  if (!copy) {
    faults.push(`${label} is listed but not installed`);
    continue;
  }
  if (copy.dev) faults.push(`${label} is a development tool, yet bundled`);
  const own = licenceOf(readJson(join(clientDir, copy.path, "package.json")));
  if (notice.licence !== own) faults.push(`${label} is listed under ${notice.licence}, its package says ${own}`);
  if (notice.body.trim().length < 100) faults.push(`${label} comes without its licence text`);
  const paragraph = `Files: packages/client/node_modules/${notice.name}/*\n`;
  const at = copyright.indexOf(paragraph);
  if (at < 0) {
    faults.push(`${label} has no paragraph in the copyright file`);
  } else if (!copyright.slice(at).split("\n\n")[0].includes(`\nLicense: ${notice.licence}\n`)) {
    faults.push(`${label} has another licence in the copyright file`);
  }
}

for (const fault of faults) console.error(fault);
console.log(`${notices.length} bundled packages, ${faults.length} faults`);
process.exit(faults.length === 0 ? 0 : 1);
