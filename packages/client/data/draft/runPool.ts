// Works through `items` with at most `limit` pieces of work at once. Fails at
// the first failure; the other workers still empty the queue.
export function runPool<T>(
  items: readonly T[],
  worker: (item: T) => Promise<unknown>,
  limit = 5,
): Promise<void> {
  const queue = [...items];
  const workerCount = Math.min(limit, queue.length);
  const runWorker = async (): Promise<void> => {
    while (queue.length > 0) {
      await worker(queue.shift() as T);
    }
  };
  const workers = Array.from({ length: workerCount }, runWorker);
  return Promise.all(workers).then(() => undefined);
}
