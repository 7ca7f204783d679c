// Export benchmark: the benchmark novel (1,000,000 characters) downloaded in
// each format, as the page asks for it. Prints the median time of a few
// exports per format against its target; a missed target is reported, not
// a failure. A reply that is not the file fails the bench.
//
// Usage: node bench/export/run.mjs <path-to-lectorin-server>
import os from 'node:os';
import { performance } from 'node:perf_hooks';
import { request } from '../lib/http.mjs';
import { buildNovel } from '../lib/novel.mjs';
import { markdownHeader, markdownRow, measured, verdict } from '../lib/results.mjs';
import { startServer, whenDataReady, whenStartupBackupDone } from '../lib/server.mjs';
import { median } from '../lib/stats.mjs';

const kRuns = 5;
const kTargetSeconds = 2;
const kFormats = [
  { format: 'markdown', type: 'text/markdown' },
  { format: 'text', type: 'text/plain' },
  { format: 'docx', type: 'application/vnd.openxmlformats-officedocument.wordprocessingml.document' },
  { format: 'epub', type: 'application/epub+zip' },
];

async function exportOnce(url, docId, { format, type }) {
  const body = JSON.stringify({ docId, format });
  const started = performance.now();
  const reply = await request(url, '/api/documents.export', { method: 'POST', body, raw: true });
  const seconds = (performance.now() - started) / 1000;
  if (reply.status !== 200 || !reply.type.startsWith(type)) {
    throw new Error(`${format} export answered ${reply.status} ${reply.type}: ${reply.body.subarray(0, 200)}`);
  }
  return { seconds, bytes: reply.body.length };
}

async function main() {
  const binary = process.argv[2];
  if (!binary) {
    console.error('usage: node bench/export/run.mjs <path-to-lectorin-server>');
    process.exit(2);
  }
  const server = await startServer(binary);
  try {
    await whenDataReady(server.url);
    const { docId } = await buildNovel(server.url);
    await whenStartupBackupDone(server);
    console.log(`export of the benchmark novel: ${os.cpus().length} CPUs, load average ${os.loadavg().map((n) => n.toFixed(2)).join(' ')}`);
    console.log(markdownHeader);
    for (const entry of kFormats) {
      const runs = [];
      for (let i = 0; i < kRuns; i += 1) runs.push(await exportOnce(server.url, docId, entry));
      const seconds = median(runs.map((run) => run.seconds));
      const megabytes = runs[0].bytes / (1024 * 1024);
      console.log(
        markdownRow('export', {
          figure: `${entry.format} (${megabytes.toFixed(1)} MB), median of ${kRuns}`,
          ...measured(seconds, 3, 's'),
          target: `< ${kTargetSeconds} s`,
          status: verdict(seconds < kTargetSeconds),
        }),
      );
    }
  } finally {
    await server.stop();
  }
  process.exit(0); // the keep-alive sockets would otherwise hold the process open
}

await main();
