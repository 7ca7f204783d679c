// A small keep-alive HTTP client for the benchmarks. Node's own `http` is
// used rather than fetch because it adds less client-side overhead, so the
// figures measure the server more than the client.
import http from "node:http";

const sharedAgent = new http.Agent({ keepAlive: true, maxSockets: 16 });

// Sends one request and resolves with { status, body } once the whole body is in.
// `agent` gives a caller connections of its own (one simulated page each);
// `timeoutMs` fails a request whose socket stays silent that long; with
// `raw` the body stays bytes and the reply's Content-Type comes as `type`.
export function request(baseUrl, path, { method = "GET", body, agent = sharedAgent, timeoutMs, raw = false } = {}) {
  const url = new URL(path, baseUrl);
  const payload = body === undefined ? undefined : Buffer.from(body);
  const headers = payload ? { "Content-Type": "application/json", "Content-Length": payload.length } : {};
  return new Promise((resolve, reject) => {
    const req = http.request(url, { method, headers, agent }, (res) => {
      const chunks = [];
      res.on("data", (chunk) => chunks.push(chunk));
      res.on("end", () => {
        const bytes = Buffer.concat(chunks);
        if (raw) resolve({ status: res.statusCode, type: res.headers["content-type"] ?? "", body: bytes });
        else resolve({ status: res.statusCode, body: bytes.toString("utf8") });
      });
      res.on("error", reject);
    });
    req.on("error", reject);
    if (timeoutMs) req.setTimeout(timeoutMs, () => req.destroy(new Error(`no answer within ${timeoutMs} ms`)));
    req.end(payload);
  });
}

// Calls one API action and returns its data; a failed call throws.
// `options` are those of request() (agent, timeoutMs).
export async function callApi(baseUrl, action, fields = {}, options = {}) {
  const { status, body } = await request(baseUrl, `/api/${action}`, {
    ...options,
    method: "POST",
    body: JSON.stringify(fields),
  });
  const reply = JSON.parse(body);
  if (status !== 200 || !reply.success) {
    throw new Error(`${action} failed (HTTP ${status}): ${reply.errCode ?? ""} ${reply.error ?? body}`);
  }
  return reply.data;
}

// Runs `work` over every item with at most `limit` calls in flight, keeping
// the results in the order of the items.
export async function mapPool(items, limit, work) {
  const results = new Array(items.length);
  let next = 0;
  async function worker() {
    while (next < items.length) {
      const index = next++;
      results[index] = await work(items[index], index);
    }
  }
  await Promise.all(Array.from({ length: Math.min(limit, items.length) }, worker));
  return results;
}
