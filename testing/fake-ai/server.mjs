// A stand-in for an OpenAI-compatible chat service, used by every test suite
// and benchmark instead of a real AI service. The model name picks what it
// does, so a test chooses a behaviour through the ordinary settings.
//
//   fake-normal       thinking (reasoning_content) then an answer, then [DONE]
//   fake-reasoning    thinking as delta.reasoning instead
//   fake-split-utf8   Chinese text whose UTF-8 bytes are cut across network writes
//   fake-think-tags   thinking inside <think>…</think> at the start of the content
//   fake-not-json     stray lines that are not JSON between the real events
//   fake-401          401 with an OpenAI-style JSON error that repeats the key
//   fake-500          500 with an HTML page
//   fake-hang         one piece, then silence until the client gives up
//   fake-hang-early   silence before the first byte
//   fake-drop         a few pieces, then the connection is cut
//   fake-slow-N       N answer pieces 20 ms apart
//   fake-stream-error a piece, then an {"error": …} event
//   fake-bench-N      N pieces, each carrying its send time, as fast as possible
//   fake-empty        a well-formed stream with no text at all
//   fake-empty-thinking  thinking only, then [DONE]
//   fake-missing      404 with an OpenAI-style "model does not exist" error
//
// Beyond the model, as a real service would answer:
//   - a key that starts with "sk-wrong" gets 401, whatever is asked;
//   - anything outside /v1/ (or /no-models/v1/) gets a 404 page, as a wrong
//     address does;
//   - GET /v1/models lists the models above (OpenAI's {data:[{id}]}); under
//     /no-models/v1/ it is a 404, as from a service without that list.
//
// Every request body is kept; GET /requests returns them (newest last).
// Run alone: `node testing/fake-ai/server.mjs [port]` prints "listening <port>".
import http from 'node:http';
import { pathToFileURL } from 'node:url';

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function event(res, data) {
  res.write(`data: ${JSON.stringify(data)}\n\n`);
}

function delta(fields) {
  return { id: 'fake', object: 'chat.completion.chunk', choices: [{ index: 0, delta: fields }] };
}

function startStream(res) {
  res.writeHead(200, { 'Content-Type': 'text/event-stream', 'Cache-Control': 'no-cache' });
  res.flushHeaders();
}

const behaviours = {
  async 'fake-normal'(res) {
    startStream(res);
    for (const piece of ['先看', '段落的', '节奏。']) {
      event(res, delta({ reasoning_content: piece }));
      await pause(5);
    }
    for (const piece of ['## 建议\n\n', '- 第一句', '可以更短。']) {
      event(res, delta({ content: piece }));
      await pause(5);
    }
    res.end('data: [DONE]\n\n');
  },
  async 'fake-reasoning'(res) {
    startStream(res);
    event(res, delta({ reasoning: 'thinking…' }));
    event(res, delta({ content: 'Answer.' }));
    res.end('data: [DONE]\n\n');
  },
  async 'fake-split-utf8'(res) {
    startStream(res);
    const bytes = Buffer.from(`data: ${JSON.stringify(delta({ content: '汉字😀测试' }))}\n\n`, 'utf8');
    const at = bytes.indexOf(Buffer.from('汉', 'utf8')) + 1; // inside the first character
    res.socket.setNoDelay(true);
    res.write(bytes.subarray(0, at));
    await pause(30);
    res.write(bytes.subarray(at, at + 5));
    await pause(30);
    res.write(bytes.subarray(at + 5));
    res.end('data: [DONE]\n\n');
  },
  async 'fake-think-tags'(res) {
    startStream(res);
    for (const piece of ['<thi', 'nk>想一想', '，再回答</th', 'ink>\n\n', '回答正文']) {
      event(res, delta({ content: piece }));
      await pause(5);
    }
    res.end('data: [DONE]\n\n');
  },
  async 'fake-not-json'(res) {
    startStream(res);
    res.write('data: this is not json\n\n');
    event(res, delta({ content: 'kept' }));
    res.write(': a comment line\n\ndata: {broken\n\n');
    event(res, delta({ content: ' too' }));
    res.end('data: [DONE]\n\n');
  },
  async 'fake-401'(res, req) {
    refuseKey(res, (req.headers.authorization || '').replace(/^Bearer /, ''));
  },
  async 'fake-500'(res) {
    res.writeHead(500, { 'Content-Type': 'text/html' });
    res.end('<html><body><h1>Internal Server Error</h1><p>upstream exploded</p></body></html>');
  },
  async 'fake-hang'(res) {
    startStream(res);
    event(res, delta({ content: '开头' }));
  },
  async 'fake-hang-early'() {},
  async 'fake-drop'(res) {
    startStream(res);
    event(res, delta({ content: '半句' }));
    event(res, delta({ content: '话' }));
    await pause(20);
    res.socket.destroy();
  },
  async 'fake-empty'(res) {
    startStream(res);
    event(res, delta({ content: '' }));
    res.end('data: [DONE]\n\n');
  },
  async 'fake-empty-thinking'(res) {
    startStream(res);
    event(res, delta({ reasoning_content: '想了想，' }));
    event(res, delta({ reasoning_content: '没什么可说。' }));
    res.end('data: [DONE]\n\n');
  },
  async 'fake-missing'(res) {
    res.writeHead(404, { 'Content-Type': 'application/json' });
    res.end(
      JSON.stringify({
        error: { message: 'The model `fake-missing` does not exist', type: 'invalid_request_error', code: 'model_not_found' },
      }),
    );
  },
  async 'fake-stream-error'(res) {
    startStream(res);
    event(res, delta({ content: 'partial' }));
    event(res, { error: { message: 'model overloaded' } });
    res.end();
  },
};

async function slow(res, count) {
  startStream(res);
  for (let i = 0; i < count; i += 1) {
    event(res, delta({ content: `piece${i} ` }));
    await pause(20);
  }
  res.end('data: [DONE]\n\n');
}

async function bench(res, count) {
  startStream(res);
  res.socket.setNoDelay(true);
  for (let i = 0; i < count; i += 1) {
    event(res, delta({ content: `<${process.hrtime.bigint()}>` }));
    // Let each piece leave as its own write, as a real service's tokens do.
    await new Promise((resolve) => setImmediate(resolve));
  }
  res.end('data: [DONE]\n\n');
}

function pick(model) {
  const slowMatch = /^fake-slow-(\d+)$/.exec(model);
  if (slowMatch) return (res) => slow(res, Number(slowMatch[1]));
  const benchMatch = /^fake-bench-(\d+)$/.exec(model);
  if (benchMatch) return (res) => bench(res, Number(benchMatch[1]));
  return behaviours[model] || behaviours['fake-normal'];
}

function sendJson(res, status, value) {
  res.writeHead(status, { 'Content-Type': 'application/json' });
  res.end(JSON.stringify(value));
}

function refuseKey(res, key) {
  sendJson(res, 401, { error: { message: `Incorrect API key provided: ${key}`, type: 'invalid_request_error' } });
}

function notFoundPage(res, req) {
  res.writeHead(404, { 'Content-Type': 'text/html' });
  res.end(`<html><body><h1>404 Not Found</h1><p>Cannot ${req.method} ${req.url}</p></body></html>`);
}

function listModels(res) {
  const ids = [...Object.keys(behaviours), 'fake-slow-5', 'fake-bench-100'];
  sendJson(res, 200, { object: 'list', data: ids.map((id) => ({ id, object: 'model', owned_by: 'fake' })) });
}

// The path asked for, also when the request came as to a proxy (a full URL).
const pathOf = (req) => new URL(req.url, 'http://fake.invalid').pathname;

export function startFakeAi(port = 0) {
  const requests = [];
  const record = (req, body) =>
    requests.push({ path: req.url, method: req.method, authorization: req.headers.authorization || '', body });
  // What a real service answers before it looks at the body: a wrong address,
  // a wrong key, the model list. Returns false when the body decides.
  const answerAtOnce = (req, res) => {
    const path = pathOf(req);
    const key = (req.headers.authorization || '').replace(/^Bearer /, '');
    if (!/^\/(no-models\/)?v1\//.test(path)) notFoundPage(res, req);
    else if (key.startsWith('sk-wrong')) refuseKey(res, key);
    else if (req.method !== 'GET' || !path.endsWith('/models')) return false;
    else if (path.startsWith('/no-models/')) notFoundPage(res, req);
    else listModels(res);
    return true;
  };
  const server = http.createServer((req, res) => {
    if (req.method === 'GET' && req.url === '/requests') {
      sendJson(res, 200, requests);
      return;
    }
    if (answerAtOnce(req, res)) {
      record(req, {});
      req.resume();
      return;
    }
    const chunks = [];
    req.on('data', (chunk) => chunks.push(chunk));
    req.on('end', () => {
      let body = {};
      try {
        body = JSON.parse(Buffer.concat(chunks).toString('utf8'));
      } catch {
        body = { unreadable: true };
      }
      record(req, body);
      pick(String(body.model || ''))(res, req).catch(() => res.destroy());
    });
  });
  return new Promise((resolve) => {
    server.listen(port, '127.0.0.1', () => resolve({ server, port: server.address().port, requests }));
  });
}

if (import.meta.url === pathToFileURL(process.argv[1]).href) {
  const { port } = await startFakeAi(Number(process.argv[2] || 0));
  console.log(`listening ${port}`);
}
