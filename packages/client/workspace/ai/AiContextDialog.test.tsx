import { act, fireEvent, render, screen, within } from "@testing-library/react";
import type { AiContext } from "./aiContext";

const calls: { action: string; payload: unknown }[] = [];
let reply: () => Promise<unknown>;

vi.mock("../../core/rpc/rpc", () => ({
  rpc: (action: string, payload: unknown) => {
    calls.push({ action, payload });
    return reply();
  },
}));

const { AiContextDialog } = await import("./AiContextDialog");
const { setLanguage } = await import("../../core/i18n/language");

const context: AiContext = {
  blocks: [
    {
      label: "前面段落",
      chars: 980,
      cut: { at: "start", omitted: 1520 },
      text: "……（已省略 1520 字）\n长长长",
    },
    { label: "当前段落", chars: 6, cut: false, text: "雾很大，他出门。" },
  ],
  totalChars: 1003,
  budget: 1000,
  estimatedTokens: 1003,
};

async function open(convId: string | null = "conv1") {
  const onClose = vi.fn();
  const view = render(<AiContextDialog docId="d1" convId={convId} onClose={onClose} />);
  await act(async () => {});
  return { onClose, ...view };
}

beforeEach(() => {
  setLanguage("zh");
  calls.length = 0;
  reply = () => Promise.resolve(context);
});

describe("what the AI reads", () => {
  it("asks the server for the conversation's context and lists every block, folded", async () => {
    await open();
    expect(calls).toEqual([{ action: "ai.context", payload: { docId: "d1", convId: "conv1" } }]);
    const dialog = screen.getByRole("dialog", { name: "AI 将读到的内容" });
    expect(within(dialog).getByText("共 1,003 字，上限 1,000 字，约 1,003 个 token")).toBeTruthy();
    const blocks = within(dialog).getAllByRole("listitem");
    expect(blocks).toHaveLength(2);
    expect(blocks[0].textContent).toContain("前面段落");
    expect(blocks[0].textContent).toContain("980 字");
    expect(blocks[0].textContent).toContain("开头删去 1,520 字");
    expect(blocks[1].textContent).toContain("完整");
    const folds = dialog.querySelectorAll("details");
    expect([...folds].map((fold) => fold.open)).toEqual([false, false]);
    fireEvent.click(within(blocks[1]).getByText("当前段落"));
    expect(folds[1].open).toBe(true);
    expect(folds[1].querySelector(".ai-context-text")?.textContent).toBe("雾很大，他出门。");
  });

  it("speaks English, and says a cut at the end", async () => {
    setLanguage("en");
    reply = () =>
      Promise.resolve({
        ...context,
        blocks: [{ label: "Attachment", chars: 10, cut: { at: "end", omitted: 2 }, text: "outline…" }],
      });
    await open();
    const dialog = screen.getByRole("dialog", { name: "What the AI reads" });
    expect(dialog.textContent).toContain("1,003 characters of a budget of 1,000, about 1,003 tokens");
    expect(dialog.textContent).toContain("2 characters cut from the end");
  });

  it("says when the work has no text, and shows a failure", async () => {
    reply = () => Promise.resolve({ ...context, blocks: [], totalChars: 0, estimatedTokens: 0 });
    const first = await open();
    expect(screen.getByText("作品暂无内容，AI 只会读到你的问题。")).toBeTruthy();
    first.unmount();

    reply = () => Promise.reject(new Error("找不到对话：conv1"));
    await open();
    expect(screen.getByRole("alert").textContent).toBe("找不到对话：conv1");
  });

  it("is closed without a conversation, and closes on Escape", async () => {
    await open(null);
    expect(screen.queryByRole("dialog")).toBeNull();
    expect(calls).toEqual([]);

    const { onClose } = await open();
    fireEvent.keyDown(screen.getByRole("dialog"), { key: "Escape" });
    expect(onClose).toHaveBeenCalledTimes(1);
  });
});
