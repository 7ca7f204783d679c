import { act, fireEvent, render, screen } from "@testing-library/react";
import { setLanguage } from "../../core/i18n/language";

let reply: () => Promise<unknown>;
vi.mock("../../core/rpc/rpc", () => ({ rpc: () => reply() }));

const { PreviousDataDirNotice } = await import("./PreviousDataDirNotice");

const previous = { path: "/home/w/.local/share/lectorin", documents: 3 };

beforeEach(() => setLanguage("zh"));

async function shown(hasWorks: boolean) {
  const view = render(<PreviousDataDirNotice hasWorks={hasWorks} />);
  await act(async () => {});
  return view;
}

describe("the word about the previous data directory", () => {
  it("says where the works are, in the page's language, until closed", async () => {
    reply = async () => ({ recovery: null, previousDataDir: previous });
    await shown(false);
    expect(screen.getByRole("status")).toHaveTextContent(
      "之前使用的数据目录中有 3 部作品：/home/w/.local/share/lectorin。要回到那里，请在设置的“数据目录”中填入这个路径并重新启动",
    );
    act(() => setLanguage("en"));
    expect(screen.getByRole("status")).toHaveTextContent(
      "The directory used before holds 3 works: /home/w/.local/share/lectorin.",
    );
    fireEvent.click(screen.getByRole("button", { name: "Close" }));
    expect(screen.queryByRole("status")).toBeNull();
  });

  it.each<[string, () => Promise<unknown>, boolean]>([
    ["the server has nothing to tell", async () => ({ recovery: null, previousDataDir: null }), false],
    ["the server does not answer", async () => Promise.reject(new Error("offline")), false],
    ["the new directory holds works already", async () => ({ previousDataDir: previous }), true],
  ])("says nothing when %s", async (_, answer, hasWorks) => {
    reply = answer;
    await shown(hasWorks);
    expect(screen.queryByRole("status")).toBeNull();
  });
});
