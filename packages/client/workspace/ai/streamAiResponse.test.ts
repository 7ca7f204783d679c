import http from "node:http";
import type { AddressInfo } from "node:net";
import { setLanguage } from "../../core/i18n/language";
import { installPlugins } from "../../core/plugins/registry";
import type { Plugin, ResponseRecord } from "../../core/plugins/types";
import { streamAiResponse, type AiChatRequest } from "./streamAiResponse";

declare const jsdom: { reconfigure: (options: { url: string }) => void };

// Each request is answered by the next handler in the queue; a handler writes
// its reply piece by piece, as the local server would.
type Handler = (response: http.ServerResponse) => void | Promise<void>;
const handlers: Handler[] = [];
const bodies: unknown[] = [];
const open = new Set<http.ServerResponse>();
let server: http.Server;
let origin: string;

const tick = () => new Promise((resolve) => setTimeout(resolve, 5));

function events(response: http.ServerResponse, pieces: (string | Buffer)[], end = true): Promise<void> {
  response.writeHead(200, { "Content-Type": "text/event-stream" });
  return (async () => {
    for (const piece of pieces) {
      response.write(piece);
      await tick();
    }
    if (end) response.end();
  })();
}

const json =
  (status: number, value: unknown): Handler =>
  (response) => {
    response.writeHead(status, { "Content-Type": "application/json" });
    response.end(JSON.stringify(value));
  };

const sse =
  (...pieces: (string | Buffer)[]): Handler =>
  (response) =>
    events(response, pieces);

beforeAll(async () => {
  server = http.createServer((request, response) => {
    let body = "";
    request.on("data", (chunk) => (body += chunk));
    request.on("end", () => {
      bodies.push(JSON.parse(body));
      open.add(response);
      response.on("close", () => open.delete(response));
      const handler = handlers.shift();
      if (handler) void handler(response);
      else {
        response.writeHead(404);
        response.end();
      }
    });
  });
  await new Promise<void>((resolve) => server.listen(0, "127.0.0.1", resolve));
  origin = `http://127.0.0.1:${(server.address() as AddressInfo).port}`;
});

afterAll(async () => {
  for (const response of open) response.destroy();
  await new Promise((resolve) => server.close(resolve));
});

beforeEach(() => {
  jsdom.reconfigure({ url: `${origin}/#/pages/edit/index` });
  handlers.length = 0;
  bodies.length = 0;
  installPlugins([]);
  setLanguage("zh");
});

const request: AiChatRequest = {
  docId: "d1",
  convId: "c1",
  turnId: "t1",
  messages: [{ role: "user", content: "请提出意见和建议。" }],
  reviewType: "paragraph",
};

// Runs one call and writes down every report in the order it came.
async function run(signal?: AbortSignal, onReport?: (kind: string) => void) {
  const reports: string[] = [];
  const result = await streamAiResponse(
    request,
    {
      onThinking: (text) => {
        reports.push(`thinking:${text}`);
        onReport?.("thinking");
      },
      onContent: (text) => {
        reports.push(`content:${text}`);
        onReport?.("content");
      },
      onError: (message) => reports.push(`error:${message}`),
    },
    signal,
  );
  return { result, reports };
}

describe("streamAiResponse reading the stream", () => {
  const utf8 = Buffer.from('data: {"content":"润文"}\n\n');
  const cut = utf8.indexOf(Buffer.from("文")) + 1;

  it.each<[string, Handler, { content: string; thinking: string }, string[]]>([
    [
      "pieces in two events are joined in order",
      sse('data: {"content":"第一"}\n\n', 'data: {"content":"段。"}\n\n', "data: [DONE]\n\n"),
      { content: "第一段。", thinking: "" },
      ["content:第一", "content:第一段。"],
    ],
    [
      "a character split across chunks",
      sse(utf8.subarray(0, cut), utf8.subarray(cut), "data: [DONE]\n\n"),
      { content: "润文", thinking: "" },
      ["content:润文"],
    ],
    [
      "a data field over two lines is joined by a line break",
      sse('data: {"content":\ndata: "两行"}\n\n', "data: [DONE]\n\n"),
      { content: "两行", thinking: "" },
      ["content:两行"],
    ],
    [
      "events that are not JSON are skipped",
      sse("data: hello\n\n", 'data: {"content":"好"}\n\n', "data: [1,2]\n\n", "data: [DONE]\n\n"),
      { content: "好", thinking: "" },
      ["content:好"],
    ],
    [
      "thinking before content in one event",
      sse('data: {"content":"答","thinking":"想"}\n\n', "data: [DONE]\n\n"),
      { content: "答", thinking: "想" },
      ["thinking:想", "content:答"],
    ],
    [
      "a stream that ends without [DONE]",
      sse('data: {"thinking":"嗯"}\n\n', 'data: {"content":"完"}'),
      { content: "完", thinking: "嗯" },
      ["thinking:嗯", "content:完"],
    ],
    [
      "nothing after [DONE] is read",
      sse('data: {"content":"止"}\n\n', "data:  [DONE] \n\n", 'data: {"content":"多余"}\n\n'),
      { content: "止", thinking: "" },
      ["content:止"],
    ],
    [
      "an error member ends the stream and keeps what came before",
      sse('data: {"content":"半"}\n\n', 'data: {"error":"上游断开"}\n\n', 'data: {"content":"后"}\n\n'),
      { content: "半", thinking: "" },
      ["content:半", "error:上游断开"],
    ],
    [
      "a JSON failure without a plugin",
      json(200, { success: false, error: "未设置 API Key", errCode: "AI_NO_API_KEY" }),
      { content: "", thinking: "" },
      ["error:未设置 API Key"],
    ],
    [
      "a JSON failure with an empty error",
      json(200, { success: false, error: "" }),
      { content: "", thinking: "" },
      ["error:请求失败"],
    ],
    ["a JSON success is not a stream", json(200, { success: true }), { content: "", thinking: "" }, []],
    [
      "an error status without JSON",
      (response) => {
        response.writeHead(502, { "Content-Type": "text/plain" });
        response.end("Bad Gateway");
      },
      { content: "", thinking: "" },
      ["error:请求失败 (502)"],
    ],
    [
      "a connection dropped before any reply",
      (response) => void response.socket?.destroy(),
      { content: "", thinking: "" },
      ["error:网络请求失败"],
    ],
  ])("%s", async (_case, handler, expected, reports) => {
    handlers.push(handler);
    const outcome = await run();
    expect(outcome.result).toEqual(expected);
    expect(outcome.reports).toEqual(reports);
  });

  it("posts the request body with the plugins' headers", async () => {
    installPlugins([{ id: "auth", request: { getHeaders: () => ({ "X-Token": "abc" }) } }]);
    let token: string | string[] | undefined;
    handlers.push((response) => {
      token = response.req.headers["x-token"];
      return events(response, ["data: [DONE]\n\n"]);
    });
    await streamAiResponse({ ...request, answerId: "a1", reviewFocus: { line: 2 } }, {});
    expect(token).toBe("abc");
    expect(bodies[0]).toEqual({ ...request, answerId: "a1", reviewFocus: { line: 2 } });
  });

  it("leaves out answerId and reviewFocus when there are none", async () => {
    handlers.push(sse("data: [DONE]\n\n"));
    await streamAiResponse(request, {});
    expect(Object.keys(bodies[0] as object).sort()).toEqual(
      ["convId", "docId", "messages", "reviewType", "turnId"].sort(),
    );
  });
});

describe("streamAiResponse and the plugins' response hooks", () => {
  const failure = json(200, { success: false, error: "登录已过期", errCode: "AUTH_EXPIRED" });
  const seen: ResponseRecord[] = [];

  beforeEach(() => {
    seen.length = 0;
  });

  function hook(answer: unknown): Plugin {
    return {
      id: "login",
      request: {
        onResponse: (record) => {
          seen.push(record);
          return answer;
        },
      },
    };
  }

  it("a retry asked by the plugin makes the call once more", async () => {
    installPlugins([hook({ retry: true })]);
    handlers.push(failure, sse('data: {"content":"重试后"}\n\n', "data: [DONE]\n\n"));
    const outcome = await run();
    expect(outcome.result.content).toBe("重试后");
    expect(outcome.reports).toEqual(["content:重试后"]);
    expect(bodies).toHaveLength(2);
    expect(seen).toEqual([
      { action: "ai.chat", success: false, error: "登录已过期", errCode: "AUTH_EXPIRED" },
    ]);
  });

  it("a failed retry is not retried again and reports nothing", async () => {
    installPlugins([hook({ retry: true })]);
    handlers.push(failure, failure, failure);
    const outcome = await run();
    expect(bodies).toHaveLength(2);
    expect(outcome.reports).toEqual([]);
    expect(outcome.result).toEqual({ content: "", thinking: "" });
  });

  it("a failure handled without a retry reports nothing", async () => {
    installPlugins([hook(true)]);
    handlers.push(failure);
    const outcome = await run();
    expect(bodies).toHaveLength(1);
    expect(outcome.reports).toEqual([]);
  });
});

describe("streamAiResponse cancelled by the caller", () => {
  it("before the first byte: no report, empty texts", async () => {
    const controller = new AbortController();
    handlers.push(() => {
      // The server holds the request; the writer stops waiting.
      controller.abort();
    });
    const outcome = await run(controller.signal);
    expect(outcome).toEqual({ result: { content: "", thinking: "" }, reports: [] });
  });

  it("after the first piece: no report, the piece is kept", async () => {
    const controller = new AbortController();
    handlers.push((response) => events(response, ['data: {"content":"开头"}\n\n'], false));
    const outcome = await run(controller.signal, () => controller.abort());
    expect(outcome).toEqual({ result: { content: "开头", thinking: "" }, reports: ["content:开头"] });
  });

  it("a signal already cancelled sends nothing that reports", async () => {
    const controller = new AbortController();
    controller.abort();
    const outcome = await run(controller.signal);
    expect(outcome.reports).toEqual([]);
  });
});
