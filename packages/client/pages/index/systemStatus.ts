import { rpc } from "../../core/rpc/rpc";

// What the server says the writer should hear about this run.
export interface Recovery {
  time: string;
  keptAs: string;
  backup: string | null;
  reason: string;
}

// The data directory used before a change of directory, while the one in use
// holds no work and that one does.
export interface PreviousDataDir {
  path: string;
  documents: number;
}

export interface SystemStatus {
  recovery?: Recovery | null;
  previousDataDir?: PreviousDataDir | null;
}

let inFlight: Promise<SystemStatus | null> | undefined;

// One call shared by everyone who asks while it is under way; null when the
// server does not answer (an older or busy server has nothing to tell).
export function loadSystemStatus(): Promise<SystemStatus | null> {
  inFlight ??= rpc<SystemStatus>("system.status")
    .then(
      (status) => status ?? null,
      () => null,
    )
    .finally(() => {
      inFlight = undefined;
    });
  return inFlight;
}
