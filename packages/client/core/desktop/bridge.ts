// The shell command bridge: present only in pages the desktop shell hosts.

interface ShellBridge {
  invoke: (command: string, args?: Record<string, unknown>) => Promise<unknown>;
}

declare global {
  interface Window {
    lectorinShell?: ShellBridge;
  }
}

export function getShellBridge(): ShellBridge | undefined {
  const bridge = typeof window === "undefined" ? undefined : window.lectorinShell;
  return bridge && typeof bridge.invoke === "function" ? bridge : undefined;
}

export function isDesktop(): boolean {
  return getShellBridge() !== undefined;
}

export async function isDesktopRuntime(): Promise<boolean> {
  return isDesktop();
}
