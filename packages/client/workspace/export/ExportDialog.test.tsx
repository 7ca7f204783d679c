import { act, fireEvent, render, screen } from "@testing-library/react";
import type { Settings } from "../../core/settings/settingsApi";

const calls: { action: string; payload: Partial<Settings> }[] = [];
let stored: Partial<Settings> = {};

vi.mock("../../core/rpc/rpc", () => ({
  rpc: async (action: string, payload: Partial<Settings> = {}) => {
    calls.push({ action, payload });
    if (action === "settings.update") stored = { ...stored, ...payload };
    return stored;
  },
}));

const { ExportDialog } = await import("./ExportDialog");
const { setLanguage } = await import("../../core/i18n/language");
const { getToast } = await import("../../core/ui/toast");

interface Sent {
  body: Record<string, unknown>;
  settingsCallsBefore: number;
}
let sent: Sent[] = [];
let downloads: string[] = [];
let reply: () => Response;

const fileReply = (name: string) => () =>
  new Response("PK", {
    headers: {
      "Content-Type": "application/epub+zip",
      "Content-Disposition": `attachment; filename*=UTF-8''${encodeURIComponent(name)}`,
    },
  });

beforeEach(() => {
  setLanguage("zh");
  calls.length = 0;
  stored = { authorName: "林远" };
  sent = [];
  downloads = [];
  reply = fileReply("长夜.epub");
  vi.stubGlobal("fetch", async (_url: URL, init: RequestInit) => {
    sent.push({
      body: JSON.parse(init.body as string) as Record<string, unknown>,
      settingsCallsBefore: calls.filter((call) => call.action === "settings.update").length,
    });
    return reply();
  });
  URL.createObjectURL = () => "blob:export";
  URL.revokeObjectURL = () => {};
  vi.spyOn(HTMLAnchorElement.prototype, "click").mockImplementation(function (this: HTMLAnchorElement) {
    downloads.push(this.download);
  });
});

async function open() {
  const onClose = vi.fn();
  const { unmount } = render(<ExportDialog target={{ id: "d1", title: "长夜" }} onClose={onClose} />);
  await act(async () => {});
  return { onClose, unmount };
}

async function exportNow() {
  await act(async () => {
    fireEvent.click(screen.getByRole("button", { name: "导出" }));
  });
}

describe("ExportDialog", () => {
  it("offers the four formats, Word first, and sends the choice", async () => {
    const { onClose } = await open();
    const formats = screen.getAllByRole("radio");
    expect(
      formats.map((radio) => radio.closest("label")?.querySelector(".export-format-label")?.textContent),
    ).toEqual(["Word 文档（.docx）", "EPUB 电子书（.epub）", "Markdown（.md）", "纯文本（.txt）"]);
    expect(screen.getByRole("radio", { name: /Word/ })).toBeChecked();

    fireEvent.click(screen.getByRole("radio", { name: /EPUB/ }));
    fireEvent.click(screen.getByRole("checkbox", { name: /同时导出附件/ }));
    await exportNow();
    expect(sent.map((request) => request.body)).toEqual([
      { docId: "d1", format: "epub", includeAttachments: true },
    ]);
    expect(downloads).toEqual(["长夜.epub"]);
    expect(onClose).toHaveBeenCalled();
  });

  it("offers the format chosen last the next time", async () => {
    const first = await open();
    fireEvent.click(screen.getByRole("radio", { name: /纯文本/ }));
    await exportNow();
    first.unmount();
    await open();
    expect(screen.getByRole("radio", { name: /纯文本/ })).toBeChecked();
  });

  it("saves the writer's name before the export only when it changed", async () => {
    const first = await open();
    expect(screen.getByRole("textbox", { name: /作者署名/ })).toHaveValue("林远");
    await exportNow();
    expect(calls.filter((call) => call.action === "settings.update")).toEqual([]);

    first.unmount();
    await open();
    fireEvent.change(screen.getByRole("textbox", { name: /作者署名/ }), { target: { value: "  沈青禾 " } });
    await exportNow();
    expect(calls.filter((call) => call.action === "settings.update").map((call) => call.payload)).toEqual([
      { authorName: "沈青禾" },
    ]);
    expect(sent.at(-1)?.settingsCallsBefore).toBe(1);
  });

  it("stays open and shows the server's message when the export fails", async () => {
    reply = () =>
      new Response(JSON.stringify({ success: false, error: "找不到文档：d1", errCode: "NOT_FOUND" }), {
        headers: { "Content-Type": "application/json; charset=utf-8" },
      });
    const { onClose } = await open();
    await exportNow();
    expect(getToast()?.message).toBe("找不到文档：d1");
    expect(onClose).not.toHaveBeenCalled();
    expect(downloads).toEqual([]);
  });
});
