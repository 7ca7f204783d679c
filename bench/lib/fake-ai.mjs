// Runs the shared fake AI service on a thread of its own, so that its writes
// are not delayed by the benchmark's own work on the main thread.
import { Worker, parentPort, workerData } from 'node:worker_threads';
import { startFakeAi } from '../../testing/fake-ai/server.mjs';

const kRole = 'fake-ai-service';

// Resolves with { worker, port }; end it with worker.terminate().
export function startFakeAiInWorker() {
  const worker = new Worker(new URL(import.meta.url), { workerData: kRole });
  return new Promise((resolve, reject) => {
    worker.once('error', reject);
    worker.once('message', (port) => resolve({ worker, port }));
  });
}

if (workerData === kRole) {
  const { port } = await startFakeAi(0);
  parentPort.postMessage(port);
}
