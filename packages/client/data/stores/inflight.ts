// Loads in flight, keyed, so callers asking for the same thing at once share
// one call and one outcome.
export class InflightLoads {
  private readonly loads = new Map<string, Promise<unknown>>();

  has(key: string): boolean {
    return this.loads.has(key);
  }

  // `start` runs only when no load with this key is in flight; the key is
  // released when the load ends, whatever its outcome.
  run<T>(key: string, start: () => Promise<T>): Promise<T> {
    const pending = this.loads.get(key);
    if (pending) return pending as Promise<T>;
    const load = start();
    this.loads.set(key, load);
    const release = (): void => {
      if (this.loads.get(key) === load) this.loads.delete(key);
    };
    load.then(release, release);
    return load;
  }
}
