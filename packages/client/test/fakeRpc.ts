// A stand-in for the call client in tests: every call waits until the test
// answers it, unless an automatic responder is set. The responder's answer to
// a held action is made when the call is sent and delivered at `release`, as
// a slow reply of the server would be.

export interface FakeCall {
  action: string;
  payload: Record<string, unknown>;
  resolve: (data: unknown) => void;
  reject: (error: unknown) => void;
}

export type Responder = (action: string, payload: Record<string, unknown>) => unknown;

export const fakeRpc = {
  calls: [] as FakeCall[],
  responder: undefined as Responder | undefined,
  inFlight: 0,
  maxInFlightByAction: {} as Record<string, number>,
  inFlightByAction: {} as Record<string, number>,
  held: new Set<string>(),
  releases: [] as { action: string; deliver: () => void }[],

  reset(): void {
    this.held = new Set();
    this.releases = [];
    this.calls = [];
    this.responder = undefined;
    this.inFlight = 0;
    this.maxInFlightByAction = {};
    this.inFlightByAction = {};
  },

  rpc<T>(action: string, payload: object = {}): Promise<T> {
    const record = payload as Record<string, unknown>;
    const self = fakeRpc;
    self.inFlightByAction[action] = (self.inFlightByAction[action] ?? 0) + 1;
    self.maxInFlightByAction[action] = Math.max(
      self.maxInFlightByAction[action] ?? 0,
      self.inFlightByAction[action],
    );
    const settled = (): void => {
      self.inFlightByAction[action] -= 1;
    };
    const promise = new Promise<T>((resolve, reject) => {
      const call: FakeCall = {
        action,
        payload: record,
        resolve: (data) => {
          settled();
          resolve(data as T);
        },
        reject: (error) => {
          settled();
          reject(error);
        },
      };
      self.calls.push(call);
      const responder = self.responder;
      if (responder) {
        // Answer after the caller's synchronous work, so loads really overlap.
        void Promise.resolve().then(() => {
          let deliver: () => void;
          try {
            const data = responder(action, record);
            deliver = () => (data instanceof Error ? call.reject(data) : call.resolve(data));
          } catch (error) {
            deliver = () => call.reject(error);
          }
          if (self.held.has(action)) self.releases.push({ action, deliver });
          else deliver();
        });
      }
    });
    return promise;
  },

  // The one unanswered call of an action (fails the test when there are several or none).
  take(action: string): FakeCall {
    const found = this.calls.filter((call) => call.action === action);
    if (found.length !== 1) throw new Error(`expected one ${action} call, saw ${found.length}`);
    this.calls = this.calls.filter((call) => call !== found[0]);
    return found[0];
  },

  // Delivers the oldest held reply of an action (fails the test when there is none).
  release(action: string): void {
    const index = this.releases.findIndex((entry) => entry.action === action);
    if (index < 0) throw new Error(`no held ${action} reply`);
    const [entry] = this.releases.splice(index, 1);
    entry.deliver();
  },

  actions(): string[] {
    return this.calls.map((call) => call.action);
  },
};
