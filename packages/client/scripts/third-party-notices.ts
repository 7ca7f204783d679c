// The licences of the npm packages bundled into the front end, written by the
// build beside it: a notices file for people, shipped with the app, and the
// same list as JSON for the Debian package's copyright file.
import license from "rollup-plugin-license";
import type { Dependency } from "rollup-plugin-license";
import { join } from "node:path";

// Licences that may be bundled into a GPL-3.0-or-later program. A package under
// any other licence, or under none, fails the build until someone checks it.
const ALLOWED_LICENCES = "(MIT OR ISC OR BSD-2-Clause OR BSD-3-Clause OR Apache-2.0 OR 0BSD OR CC0-1.0)";

const RULE = "=".repeat(78);

// What the JSON list holds for each package.
export interface BundledPackage {
  name: string;
  version: string;
  license: string;
  source: string;
  copyright: string[];
  licenseText: string;
  noticeText: string;
}

// A web address for the package's source: npm allows "owner/name" and
// "github:owner/name" for GitHub, and git or ssh addresses.
export function sourceAddress(repository: Dependency["repository"], homepage: string | null): string {
  const address = (typeof repository === "string" ? repository : repository?.url) ?? homepage ?? "";
  if (/^[\w.-]+\/[\w.-]+$/.test(address)) return `https://github.com/${address}`;
  return address
    .replace(/^github:/, "https://github.com/")
    .replace(/^git\+/, "")
    .replace(/^(ssh:\/\/)?git@github\.com[:/]/, "https://github.com/")
    .replace(/^git:\/\//, "https://")
    .replace(/\.git$/, "");
}

// The copyright lines of a licence text ("Copyright (c) 2015 Ada", "© Ada"),
// not its sentences about copyright notices.
export function copyrightLines(licenseText: string): string[] {
  const lines = licenseText
    .split("\n")
    .map((line) => line.trim())
    .filter((line) => /^(copyright\b(?!\s+(notices?|holders?|owners?|law|and)\b)|\(c\)\s|©)/i.test(line));
  return [...new Set(lines)];
}

function copyrightHolders(dependency: Dependency): string[] {
  const lines = copyrightLines(dependency.licenseText ?? "");
  if (lines.length > 0) return lines;
  if (dependency.author) return [dependency.author.text()];
  return [`the ${dependency.name} authors`];
}

function bundledPackage(dependency: Dependency): BundledPackage {
  return {
    name: dependency.name ?? "",
    version: dependency.version ?? "",
    license: dependency.license ?? "",
    source: sourceAddress(dependency.repository, dependency.homepage),
    copyright: copyrightHolders(dependency),
    licenseText: (dependency.licenseText ?? "").trim(),
    noticeText: (dependency.noticeText ?? "").trim(),
  };
}

// Sorted by name; a package without its licence text stops the build, as its
// licence asks for the text to go with every copy.
function byName(dependencies: Dependency[]): BundledPackage[] {
  const bundled = dependencies
    .map(bundledPackage)
    .sort((a, b) => a.name.localeCompare(b.name) || a.version.localeCompare(b.version));
  const textless = bundled
    .filter((entry) => !entry.licenseText)
    .map((entry) => `${entry.name} ${entry.version}`);
  if (textless.length > 0) throw new Error(`no licence text shipped with ${textless.join(", ")}`);
  return bundled;
}

function noticesText(dependencies: Dependency[]): string {
  const header = [
    "Lectorin: third-party software",
    "",
    "The Lectorin front end bundles the npm packages below. Each keeps its own licence;",
    "its licence text and notices follow, as its authors ship them.",
  ].join("\n");
  const sections = byName(dependencies).map((bundled) => {
    const head = [RULE, `${bundled.name} ${bundled.version}`, `License: ${bundled.license}`];
    if (bundled.source) head.push(`Source: ${bundled.source}`);
    const body = [bundled.licenseText];
    if (bundled.noticeText) body.push(bundled.noticeText);
    return [head.join("\n"), ...body].join("\n\n");
  });
  return [header, ...sections].join("\n\n") + "\n";
}

export function thirdPartyNotices(outDir: string) {
  const plugin = license({
    thirdParty: {
      includePrivate: false,
      multipleVersions: true,
      allow: { test: ALLOWED_LICENCES, failOnUnlicensed: true, failOnViolation: true },
      output: [
        { file: join(outDir, "third-party-notices.txt"), template: noticesText },
        {
          file: join(outDir, ".vite", "third-party.json"),
          template: (dependencies) => JSON.stringify(byName(dependencies), null, 2),
        },
      ],
    },
  });
  return { ...plugin, apply: "build" as const };
}
