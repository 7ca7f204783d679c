import type { Plugin } from "./types";

// The plugins the entry installs before the first render (see core/app/plugins.ts);
// the order decides every "first" and every chain. Nothing here knows a plugin,
// so the call client and the slots load without the plugins' screens.
let installed: readonly Plugin[] = Object.freeze([]);

export function installPlugins(plugins: readonly Plugin[]): void {
  installed = Object.freeze([...plugins]);
}

export function getPlugins(): readonly Plugin[] {
  return installed;
}
