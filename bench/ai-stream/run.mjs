// The AI stream path under load: 20 answers streamed at once through
// lectorin-server from the fake AI service. Prints the latency the server
// adds to each piece (upstream write to client read) and the server's CPU
// time per 1,000 pieces.
//
//   node bench/ai-stream/run.mjs <path-to-lectorin-server>
import fs from 'node:fs';
import http from 'node:http';
import { startFakeAiInWorker } from '../lib/fake-ai.mjs';
import { callApi } from '../lib/http.mjs';
import { markdownHeader, markdownRow, measured, verdict } from '../lib/results.mjs';
import { startServer, whenDataReady } from '../lib/server.mjs';
import { percentile } from '../lib/stats.mjs';

const kStreams = 20;
const kPiecesPerStream = 500;
const kTicksPerSecond = 100; // Linux USER_HZ

function cpuSeconds(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / kTicksPerSecond; // utime + stime
}

// Streams one answer and returns the latency of each piece in milliseconds.
function streamOnce(url, body) {
  return new Promise((resolve, reject) => {
    const latencies = [];
    let pending = '';
    const payload = Buffer.from(JSON.stringify(body));
    const req = http.request(new URL('/api/ai.chat', url), {
      method: 'POST',
      agent: false,
      headers: { 'Content-Type': 'application/json', 'Content-Length': payload.length },
    }, (res) => {
      res.setEncoding('utf8');
      res.on('data', (chunk) => {
        const now = process.hrtime.bigint();
        pending += chunk;
        for (const match of pending.matchAll(/<(\d+)>/g)) latencies.push(Number(now - BigInt(match[1])) / 1e6);
        pending = pending.slice(pending.lastIndexOf('>') + 1);
      });
      res.on('end', () => resolve(latencies));
      res.on('error', reject);
    });
    req.on('error', reject);
    req.end(payload);
  });
}

async function main() {
  const binary = process.argv[2];
  if (!binary) throw new Error('usage: node bench/ai-stream/run.mjs <path-to-lectorin-server>');
  const fake = await startFakeAiInWorker();
  const server = await startServer(binary);
  try {
    await whenDataReady(server.url);
    await callApi(server.url, 'settings.update', {
      apiBaseUrl: `http://127.0.0.1:${fake.port}/v1`,
      model: `fake-bench-${kPiecesPerStream}`,
    });
    const doc = await callApi(server.url, 'documents.create', { title: 'bench', description: '', templateId: 'novel' });
    const bodies = [];
    for (let i = 0; i < kStreams; i += 1) {
      const conv = await callApi(server.url, 'conversations.create', { docId: doc.id, type: 'casual', parentId: doc.id });
      const turn = await callApi(server.url, 'turns.create', { docId: doc.id, convId: conv.id, question: 'q' });
      bodies.push({ docId: doc.id, convId: conv.id, turnId: turn.id, messages: [{ role: 'user', content: 'q' }], reviewType: 'casual' });
    }
    const cpuBefore = cpuSeconds(server.pid);
    const results = await Promise.all(bodies.map((body) => streamOnce(server.url, body)));
    const cpuAfter = cpuSeconds(server.pid);
    const latencies = results.flat();
    const expected = kStreams * kPiecesPerStream;
    const p50 = percentile(latencies, 50);
    const p99 = percentile(latencies, 99);
    const cpuPerThousand = ((cpuAfter - cpuBefore) * 1000 * 1000) / latencies.length;
    console.log(`AI streams: ${kStreams} at once, ${latencies.length} of ${expected} pieces received`);
    console.log(markdownHeader);
    const row = (fields) => console.log(markdownRow('ai-stream', fields));
    row({ figure: 'added latency per piece, p50', ...measured(p50, 2, 'ms') });
    row({ figure: 'added latency per piece, p99', ...measured(p99, 2, 'ms'), target: '< 5 ms', status: verdict(p99 < 5) });
    row({ figure: 'server CPU per 1,000 pieces', ...measured(cpuPerThousand, 1, 'ms') });
  } finally {
    await server.stop();
    await fake.worker.terminate();
  }
}

await main();
