import http from "node:http";
import type { AddressInfo } from "node:net";
import { setLanguage } from "../i18n/language";
import { installPlugins } from "../plugins/registry";
import { buildHeaders, errCodeOf, notifyResponse, rpc, RPC_TIME_LIMIT_MS } from "./rpc";

// Vitest's jsdom environment hands us the JSDOM instance, to move the page.
declare const jsdom: { reconfigure: (options: { url: string }) => void };

interface Answer {
  status: number;
  body?: string;
  hang?: boolean;
}

interface Received {
  action: string;
  headers: http.IncomingHttpHeaders;
  body: string;
}

// A real HTTP server on loopback that answers each action as its table says.
const answers = new Map<string, Answer>();
const received: Received[] = [];
const hanging = new Set<http.ServerResponse>();
let server: http.Server;
let origin: string;
let onRequest = () => {};

const envelope = (value: unknown) => ({ status: 200, body: JSON.stringify(value) });

beforeAll(async () => {
  server = http.createServer((request, response) => {
    let body = "";
    request.on("data", (chunk) => (body += chunk));
    request.on("end", () => {
      const action = request.url!.replace("/api/", "");
      received.push({ action, headers: request.headers, body });
      onRequest();
      const answer = answers.get(action) ?? { status: 404 };
      if (answer.hang) {
        hanging.add(response);
        return;
      }
      response.writeHead(answer.status, { "Content-Type": "application/json" });
      response.end(answer.body);
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});

afterAll(async () => {
  for (const response of hanging) response.destroy();
  await new Promise((resolve) => server.close(resolve));
});

beforeEach(() => {
  // The page's own origin is where every call goes.
  jsdom.reconfigure({ url: `${origin}/#/pages/index/index` });
  received.length = 0;
  answers.clear();
  installPlugins([]);
  onRequest = () => {};
  setLanguage("zh");
});

describe("rpc request", () => {
  it("posts JSON to /api/<action> on the page's origin", async () => {
    answers.set("documents.update", envelope({ success: true, data: { id: "d1" } }));
    await expect(rpc("documents.update", { docId: "d1", title: "长夜" })).resolves.toEqual({ id: "d1" });
    expect(received).toHaveLength(1);
    expect(received[0].headers["content-type"]).toBe("application/json");
    expect(JSON.parse(received[0].body)).toEqual({ docId: "d1", title: "长夜" });
  });

  it("posts {} for a call without a payload", async () => {
    answers.set("documents.list", envelope({ success: true, data: [] }));
    await rpc("documents.list");
    expect(received[0].body).toBe("{}");
  });
});

describe("rpc replies", () => {
  it.each<[string, Answer, { resolves: unknown } | { rejects: string }]>([
    ["success with data", envelope({ success: true, data: [1, 2] }), { resolves: [1, 2] }],
    ["success without data", envelope({ success: true }), { resolves: undefined }],
    [
      "a failed action",
      envelope({ success: false, error: "找不到文档：d9", errCode: "NOT_FOUND" }),
      { rejects: "找不到文档：d9" },
    ],
    [
      "a failed action with an empty error",
      envelope({ success: false, error: "" }),
      { rejects: "服务器响应异常" },
    ],
    ["a failed action without error", envelope({ success: false }), { rejects: "服务器响应异常" }],
    ["200 that is not JSON", { status: 200, body: "<html>" }, { rejects: "服务器响应异常" }],
    ["200 with an empty body", { status: 200, body: "" }, { rejects: "服务器响应异常" }],
    ["200 with a JSON list", { status: 200, body: "[]" }, { rejects: "服务器响应异常" }],
    ["204", { status: 204 }, { rejects: "服务器响应异常" }],
    [
      "201 with a good envelope",
      { status: 201, body: '{"success":true,"data":1}' },
      { rejects: "服务器响应异常" },
    ],
    ["500 with an error text", { status: 500, body: '{"error":"磁盘已满"}' }, { rejects: "磁盘已满" }],
    ["500 with an empty error text", { status: 500, body: '{"error":""}' }, { rejects: "服务器响应异常" }],
    [
      "403 with an error that is not text",
      { status: 403, body: '{"error":42}' },
      { rejects: "服务器响应异常" },
    ],
    ["502 that is not JSON", { status: 502, body: "Bad Gateway" }, { rejects: "服务器响应异常" }],
  ])("%s", async (_case, answer, expected) => {
    answers.set("probe", answer);
    const call = rpc("probe");
    if ("resolves" in expected) await expect(call).resolves.toEqual(expected.resolves);
    // The whole message, whatever kind of Error carries it.
    else await expect(call).rejects.toThrow(expect.objectContaining({ message: expected.rejects }));
  });

  it.each<[string, Answer, string | undefined]>([
    [
      "a failed action",
      envelope({ success: false, error: "磁盘空间已满", errCode: "DISK_FULL" }),
      "DISK_FULL",
    ],
    ["a failed action without a code", envelope({ success: false, error: "出错了" }), undefined],
    ["a code that is not text", envelope({ success: false, error: "出错了", errCode: 7 }), undefined],
    ["a protocol error", { status: 413, body: '{"error":"太大","errCode":"TOO_LARGE"}' }, undefined],
  ])("gives the server's errCode with %s", async (_case, answer, errCode) => {
    answers.set("probe", answer);
    const failure: unknown = await rpc("probe").catch((error: unknown) => error);
    expect(failure).toBeInstanceOf(Error);
    expect(errCodeOf(failure)).toBe(errCode);
  });

  it("rejects with the network message when nothing listens", async () => {
    const closed = http.createServer();
    await new Promise<void>((resolve) => closed.listen(0, "127.0.0.1", resolve));
    const port = (closed.address() as AddressInfo).port;
    await new Promise((resolve) => closed.close(resolve));
    jsdom.reconfigure({ url: `http://127.0.0.1:${port}/` });
    await expect(rpc("documents.list")).rejects.toThrow("网络请求失败");
  });

  it("follows the language chosen at the moment of failure", async () => {
    answers.set("probe", { status: 204 });
    await expect(rpc("probe")).rejects.toThrow("服务器响应异常");
    setLanguage("en");
    await expect(rpc("probe")).rejects.toThrow("Unexpected server response");
  });

  it("gives up on a server that never answers after 30 s", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout"] });
    try {
      answers.set("hang", { status: 200, hang: true });
      const arrived = new Promise<void>((resolve) => (onRequest = resolve));
      const call = rpc("hang");
      call.catch(() => {});
      await arrived;
      vi.advanceTimersByTime(RPC_TIME_LIMIT_MS);
      await expect(call).rejects.toThrow("网络请求失败");
    } finally {
      vi.useRealTimers();
    }
  });
});

describe("plugin request hooks", () => {
  it("merges plugins' headers in registry order over Content-Type", async () => {
    installPlugins([
      { id: "a", request: { getHeaders: () => ({ "X-Trace": "a", "X-Shared": "a" }) } },
      { id: "none" },
      { id: "b", request: { getHeaders: async () => ({ "X-Shared": "b" }) } },
    ]);
    expect(await buildHeaders()).toEqual({
      "Content-Type": "application/json",
      "X-Trace": "a",
      "X-Shared": "b",
    });
    answers.set("documents.list", envelope({ success: true, data: [] }));
    await rpc("documents.list");
    expect(received[0].headers["x-shared"]).toBe("b");
  });

  it("lets a throwing header hook reject the call unchanged, before anything is sent", async () => {
    const failure = new Error("token store locked");
    installPlugins([{ id: "auth", request: { getHeaders: () => Promise.reject(failure) } }]);
    await expect(rpc("documents.list")).rejects.toBe(failure);
    expect(received).toHaveLength(0);
  });

  it("gives every reply to the hooks as a response record", async () => {
    const records: unknown[] = [];
    installPlugins([{ id: "spy", request: { onResponse: (record) => void records.push(record) } }]);
    answers.set("a.ok", envelope({ success: true, data: 7 }));
    answers.set("a.fail", envelope({ success: false, error: "不行", errCode: "E1", data: "ignored" }));
    await rpc("a.ok");
    await rpc("a.fail").catch(() => {});
    expect(records).toEqual([
      { action: "a.ok", success: true, data: 7 },
      { action: "a.fail", success: false, error: "不行", errCode: "E1" },
    ]);
  });

  it.each<[string, unknown, { handled: boolean; retry: boolean }]>([
    ["an object with retry", { retry: 1 }, { handled: true, retry: true }],
    ["an object without retry", {}, { handled: true, retry: false }],
    ["true", true, { handled: true, retry: false }],
    ["false", false, { handled: false, retry: false }],
    ["null", null, { handled: false, retry: false }],
    ["a text", "yes", { handled: false, retry: false }],
  ])("reads a hook answering %s", async (_case, answer, verdict) => {
    installPlugins([{ id: "hook", request: { onResponse: async () => answer } }]);
    expect(await notifyResponse({ action: "x", success: true })).toEqual(verdict);
  });

  it("stops at the first hook that claims the reply", async () => {
    const later = vi.fn();
    installPlugins([
      { id: "pass", request: { onResponse: () => undefined } },
      { id: "claim", request: { onResponse: () => true } },
      { id: "later", request: { onResponse: later } },
    ]);
    expect(await notifyResponse({ action: "x", success: false })).toEqual({ handled: true, retry: false });
    expect(later).not.toHaveBeenCalled();
  });

  it("retries once with fresh headers, then gives up silently", async () => {
    let token = 0;
    installPlugins([
      {
        id: "session",
        request: { getHeaders: () => ({ "X-Token": String(++token) }), onResponse: () => ({ retry: true }) },
      },
    ]);
    answers.set("documents.list", envelope({ success: false, error: "会话已过期" }));
    await expect(rpc("documents.list")).rejects.toMatchObject({
      name: "PluginHandled",
      message: "__plugin_handled__",
    });
    expect(received.map((request) => request.headers["x-token"])).toEqual(["1", "2"]);
  });

  it("returns what the retry gives when the hook lets it through", async () => {
    let replies = 0;
    installPlugins([
      { id: "once", request: { onResponse: () => (++replies === 1 ? { retry: true } : undefined) } },
    ]);
    answers.set("settings.get", envelope({ success: true, data: { style: "gentle" } }));
    await expect(rpc("settings.get")).resolves.toEqual({ style: "gentle" });
    expect(received).toHaveLength(2);
  });

  it("turns a claimed failure into the PluginHandled error", async () => {
    installPlugins([{ id: "claim", request: { onResponse: () => true } }]);
    answers.set("documents.delete", envelope({ success: false, error: "找不到文档" }));
    await expect(rpc("documents.delete", { docId: "d1" })).rejects.toMatchObject({ name: "PluginHandled" });
    expect(received).toHaveLength(1);
  });

  it("lets a throwing response hook reject the call unchanged", async () => {
    const failure = new Error("hook broke");
    installPlugins([
      {
        id: "broken",
        request: {
          onResponse: () => {
            throw failure;
          },
        },
      },
    ]);
    answers.set("documents.list", envelope({ success: true, data: [] }));
    await expect(rpc("documents.list")).rejects.toBe(failure);
  });
});
