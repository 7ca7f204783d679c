// Runs the fake AI service on a thread of its own, so that its writes are
// not delayed by the benchmark's reading on the main thread.
import { parentPort } from 'node:worker_threads';
import { startFakeAi } from '../../testing/fake-ai/server.mjs';

const { port } = await startFakeAi(0);
parentPort.postMessage(port);
