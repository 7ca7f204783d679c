// The page's one publish/subscribe channel, shared by all pages.

export type BusHandler = (payload: unknown) => void;

const handlersByEvent = new Map<string, Set<BusHandler>>();

function off(event: string, handler: BusHandler): void {
  handlersByEvent.get(event)?.delete(handler);
}

function on(event: string, handler: BusHandler): () => void {
  let handlers = handlersByEvent.get(event);
  if (!handlers) {
    handlers = new Set();
    handlersByEvent.set(event, handlers);
  }
  handlers.add(handler);
  return () => off(event, handler);
}

function emit(event: string, payload?: unknown): void {
  const handlers = handlersByEvent.get(event);
  if (!handlers) return;
  // A copy: handlers added or removed while emitting count from the next emit.
  for (const handler of [...handlers]) {
    try {
      handler(payload);
    } catch (error) {
      console.error(`[bus] handler error for "${event}"`, error);
    }
  }
}

export const eventBus = { on, off, emit };
