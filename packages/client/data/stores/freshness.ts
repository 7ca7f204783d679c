// Whether a reply may replace what a store holds for a key: only when it was
// asked for after the key's last change. A list requested before a save and
// answered after it would otherwise hide the version just saved.
export class Freshness {
  private clock = 0;
  private readonly asOf = new Map<string, number>();

  // Taken when a request leaves; the reply is judged by it.
  stamp(): number {
    this.clock += 1;
    return this.clock;
  }

  // The store changed the key itself, after the server confirmed the change.
  changed(key: string): void {
    this.asOf.set(key, this.stamp());
  }

  // True when a reply stamped `requestedAt` is at least as new as what is
  // held; what is held then counts as of that request.
  accept(key: string, requestedAt: number): boolean {
    if ((this.asOf.get(key) ?? 0) > requestedAt) return false;
    this.asOf.set(key, requestedAt);
    return true;
  }
}
