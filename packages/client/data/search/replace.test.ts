import { fakeRpc } from "../../test/fakeRpc";
import { AttachmentStore } from "../stores/AttachmentStore";
import { ParagraphDraftStore } from "../stores/ParagraphDraftStore";
import { ParagraphStore } from "../stores/ParagraphStore";
import type { ParagraphDraft } from "../types";
import { replaceHit, replaceHits, StaleHitError, storedText, undoReplace } from "./replace";
import type { SearchHit } from "./workSearch";

vi.mock("../../core/rpc/rpc", async (importOriginal) => ({
  ...(await importOriginal<object>()),
  rpc: (action: string, payload?: object) => fakeRpc.rpc(action, payload),
}));

const DOC = "d1";
let clock = 0;
const version = (id: string, content: string): ParagraphDraft => ({
  id,
  content,
  timeCreated: new Date(Date.UTC(2026, 0, 1, 0, 0, clock++)).toISOString(),
});

// What the server holds: versions newest first, and each text's current one.
let versions: Record<string, ParagraphDraft[]>;
let current: Record<string, string>;

function hold(owner: string, ...texts: string[]): void {
  versions[owner] = texts.map((text, index) => version(`${owner}v${index + 1}`, text)).reverse();
  current[owner] = versions[owner][0].id;
}

function showStores(): void {
  ParagraphStore.setState({
    docId: DOC,
    paragraphsByChapter: {
      c1: ["p1", "p2"].map((id) => ({ id, name: "", currentDraftId: current[id] })),
    },
  });
  ParagraphDraftStore.setState({
    docId: DOC,
    draftsByParagraph: { p1: [...versions.p1], p2: [...versions.p2] },
    hasMoreByParagraph: {},
  });
  AttachmentStore.setState({
    docId: DOC,
    templates: [],
    attachments: { outline: { type: "outline", currentDraftId: current.outline } },
    draftsByAttachment: { outline: [...versions.outline] },
    hasMoreByAttachment: {},
  });
}

// The server's side of the calls these operations make.
function respond(action: string, payload: Record<string, unknown>): unknown {
  const owner = (payload.paragraphId ?? payload.type) as string;
  switch (action) {
    case "paragraphDrafts.create":
    case "attachmentDrafts.create": {
      const made = version(`${owner}v${versions[owner].length + 1}`, payload.content as string);
      versions[owner].unshift(made);
      current[owner] = made.id;
      return made;
    }
    case "documents.replace": {
      const ids = payload.draftIds as string[];
      const out = Object.keys(versions)
        .filter((id) => ids.includes(current[id]))
        .map((id) => {
          respond(id === "outline" ? "attachmentDrafts.create" : "paragraphDrafts.create", {
            paragraphId: id,
            content: versions[id][0].content.replaceAll(
              payload.query as string,
              payload.replacement as string,
            ),
          });
          return id === "outline"
            ? { kind: "attachment", attachmentType: id, draftId: current[id] }
            : { kind: "paragraph", paragraphId: id, draftId: current[id] };
        });
      return { replaced: 3, versions: out };
    }
    case "paragraphDrafts.listChapter":
      return ["p1", "p2"].map((id) => ({ paragraphId: id, drafts: versions[id] }));
    case "attachmentDrafts.list":
      return versions[owner];
    case "paragraphs.update":
    case "attachments.update":
      current[owner] = payload.currentDraftId as string;
      return null;
    default:
      return new Error(`unexpected ${action}`);
  }
}

const hitIn = (owner: string, offset: number, match: string, extra: Partial<SearchHit> = {}): SearchHit => ({
  ...(owner === "outline"
    ? { kind: "attachment" as const, attachmentType: owner }
    : { kind: "paragraph" as const, chapterId: "c1", paragraphId: owner }),
  draftId: current[owner],
  offset,
  length: match.length,
  before: "",
  match,
  after: "",
  ...extra,
});

beforeEach(() => {
  fakeRpc.reset();
  fakeRpc.responder = respond;
  versions = {};
  current = {};
  hold("p1", "旧的猫", "一只猫，两只猫");
  hold("p2", "狗");
  hold("outline", "猫城");
  showStores();
});

describe("replacing one hit", () => {
  it("makes a new version with that one match replaced, which the stores show as current", async () => {
    const outcome = await replaceHit(DOC, hitIn("p1", 6, "猫"), "狗");
    expect(fakeRpc.calls.map((call) => [call.action, call.payload.content])).toEqual([
      ["paragraphDrafts.create", "一只猫，两只狗"],
    ]);
    expect(outcome).toEqual({
      replaced: 1,
      texts: [
        {
          kind: "paragraph",
          chapterId: "c1",
          paragraphId: "p1",
          attachmentType: undefined,
          previousDraftId: "p1v2",
          draftId: "p1v3",
        },
      ],
    });
    expect(storedText(DOC, outcome.texts[0])?.content).toBe("一只猫，两只狗");
  });

  it.each([
    ["a hit in another version", () => hitIn("p1", 6, "猫", { draftId: "p1v1" })],
    ["a hit whose place holds other text now", () => hitIn("p1", 5, "猫")],
  ])("refuses %s, sending nothing", async (_name, stale) => {
    await expect(replaceHit(DOC, stale(), "狗")).rejects.toBeInstanceOf(StaleHitError);
    expect(fakeRpc.calls).toEqual([]);
  });
});

describe("replacing every hit", () => {
  it("names each current version once, then shows the new versions and remembers the old ones", async () => {
    const hits = [hitIn("p1", 2, "猫"), hitIn("p1", 6, "猫"), hitIn("outline", 0, "猫")];
    const outcome = await replaceHits(DOC, hits, "猫", "狗", { wholeWord: true });
    const replace = fakeRpc.calls.find((call) => call.action === "documents.replace")!;
    expect(replace.payload).toEqual({
      docId: DOC,
      query: "猫",
      replacement: "狗",
      caseSensitive: false,
      wholeWord: true,
      draftIds: ["p1v2", "outlinev1"],
    });
    expect(outcome.texts).toEqual([
      { kind: "paragraph", chapterId: "c1", paragraphId: "p1", draftId: "p1v3", previousDraftId: "p1v2" },
      { kind: "attachment", attachmentType: "outline", draftId: "outlinev2", previousDraftId: "outlinev1" },
    ]);
    expect(storedText(DOC, hits[0])?.content).toBe("一只狗，两只狗");
    expect(storedText(DOC, hits[2])?.content).toBe("狗城");
  });

  it("takes the unsaved text's hits as hits of the version that saved it", async () => {
    const unsaved = hitIn("p1", 2, "猫", { unsaved: true, draftId: "" });
    await replaceHits(DOC, [unsaved], "猫", "狗", {});
    expect(fakeRpc.calls.find((call) => call.action === "documents.replace")!.payload.draftIds).toEqual([
      "p1v2",
    ]);
  });
});

describe("undoing", () => {
  it("makes the replaced versions current again, except where the text changed since", async () => {
    const outcome = await replaceHits(DOC, [hitIn("p1", 2, "猫"), hitIn("outline", 0, "猫")], "猫", "狗", {});
    // The writer saved the outline again after the replacement.
    await replaceHit(DOC, hitIn("outline", 0, "狗"), "龙");
    fakeRpc.calls = [];

    expect(await undoReplace(DOC, outcome.texts)).toBe(1);
    expect(fakeRpc.calls.map((call) => [call.action, call.payload.currentDraftId])).toEqual([
      ["paragraphs.update", "p1v2"],
    ]);
    expect(storedText(DOC, outcome.texts[0])?.content).toBe("一只猫，两只猫");
    expect(storedText(DOC, outcome.texts[1])?.content).toBe("龙城");
  });
});
