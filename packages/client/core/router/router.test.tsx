import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { useEffect, useState } from "react";
import { usePageQuery, usePageShownAgain } from "./hooks";
import {
  navigateBack,
  navigateTo,
  parseAddress,
  redirectTo,
  reLaunch,
  routerStore,
  startRouter,
} from "./router";
import { RouterView, type PageModule } from "./RouterView";

const shownAgain: string[] = [];
const unmounted: string[] = [];

function makePage(name: string) {
  return function Page() {
    const query = usePageQuery();
    // A draft the writer typed: it must survive while another page is on top.
    const [draft, setDraft] = useState("");
    usePageShownAgain(() => shownAgain.push(name));
    useEffect(
      () => () => {
        unmounted.push(name);
      },
      [],
    );
    return (
      <section data-testid={name}>
        {name} {JSON.stringify(query)}
        <input
          aria-label={`${name} draft`}
          value={draft}
          onChange={(event) => setDraft(event.target.value)}
        />
      </section>
    );
  };
}

const pages: PageModule[] = [
  { path: "pages/index/index", title: "润文斋", load: async () => makePage("home") },
  { path: "pages/edit/index", title: "编辑", load: async () => makePage("edit") },
  { path: "pages/custom/3", load: async () => makePage("custom") },
];

let stop = () => {};

function start(hash: string) {
  window.history.replaceState(null, "", `/${hash}`);
  document.title = "";
  stop = startRouter(pages);
  render(<RouterView pages={pages} />);
}

const stackPaths = () => routerStore.getState().stack.map((entry) => entry.path);
const visible = (name: string) => !screen.getByTestId(name).closest(".page")!.classList.contains("hidden");

beforeEach(() => {
  shownAgain.length = 0;
  unmounted.length = 0;
});
afterEach(() => stop());

describe("parseAddress", () => {
  it.each([
    ["/pages/edit/index?docId=d1&view=fulltext", "pages/edit/index", { docId: "d1", view: "fulltext" }],
    ["#/pages/custom/3", "pages/custom/3", {}],
    ["pages/index/index", "pages/index/index", {}],
    ["/pages/edit/index?docId=%E9%95%BF%E5%A4%9C", "pages/edit/index", { docId: "长夜" }],
  ])("reads %s", (address, path, query) => {
    expect(parseAddress(address)).toEqual({ path, query });
  });
});

describe("router", () => {
  it("shows the home page for the bare address, with its title", async () => {
    start("");
    expect(await screen.findByTestId("home")).toBeInTheDocument();
    expect(window.location.hash).toBe("#/pages/index/index");
    expect(document.title).toBe("润文斋");
  });

  it("opens the page of the address with its query", async () => {
    start("#/pages/edit/index?docId=d7");
    expect(await screen.findByTestId("edit")).toHaveTextContent('edit {"docId":"d7"}');
    expect(document.title).toBe("编辑");
  });

  it("shows the home page for an address that names no page", async () => {
    start("#/pages/nowhere");
    expect(await screen.findByTestId("home")).toBeInTheDocument();
    expect(window.location.hash).toBe("#/pages/index/index");
  });

  it("pushes a page and keeps the one below mounted but hidden", async () => {
    start("");
    await screen.findByTestId("home");
    act(() => void navigateTo("/pages/edit/index?docId=d1"));
    expect(await screen.findByTestId("edit")).toHaveTextContent('{"docId":"d1"}');
    expect(visible("edit")).toBe(true);
    expect(visible("home")).toBe(false);
    expect(stackPaths()).toEqual(["pages/index/index", "pages/edit/index"]);
    expect(window.location.hash).toBe("#/pages/edit/index?docId=d1");
    expect(document.title).toBe("编辑");
  });

  it("keeps the current title for a page without one", async () => {
    start("");
    await screen.findByTestId("home");
    act(() => void navigateTo("/pages/custom/3"));
    await screen.findByTestId("custom");
    expect(document.title).toBe("润文斋");
  });

  it("pops the stack on Back: the page below returns as it was and hears it", async () => {
    start("");
    await screen.findByTestId("home");
    fireEvent.change(screen.getByLabelText("home draft"), { target: { value: "第一章" } });
    act(() => void navigateTo("/pages/edit/index?docId=d1"));
    await screen.findByTestId("edit");
    expect(shownAgain).toEqual([]);

    act(() => navigateBack());
    await waitFor(() => expect(screen.queryByTestId("edit")).toBeNull());
    expect(visible("home")).toBe(true);
    expect(screen.getByLabelText("home draft")).toHaveValue("第一章");
    expect(shownAgain).toEqual(["home"]);
    expect(unmounted).toEqual(["edit"]);
    expect(document.title).toBe("润文斋");
  });

  it("replaces the top page on redirect", async () => {
    start("");
    await screen.findByTestId("home");
    act(() => void navigateTo("/pages/edit/index?docId=d1"));
    await screen.findByTestId("edit");
    act(() => void redirectTo("/pages/custom/3"));
    await screen.findByTestId("custom");
    expect(stackPaths()).toEqual(["pages/index/index", "pages/custom/3"]);
    expect(unmounted).toEqual(["edit"]);
  });

  it("discards every page on re-launch", async () => {
    start("#/pages/custom/3");
    await screen.findByTestId("custom");
    act(() => void navigateTo("/pages/edit/index?docId=d1"));
    await screen.findByTestId("edit");
    act(() => void reLaunch("/pages/index/index"));
    await screen.findByTestId("home");
    expect(stackPaths()).toEqual(["pages/index/index"]);
    expect(unmounted.sort()).toEqual(["custom", "edit"]);
    expect(window.location.hash).toBe("#/pages/index/index");
  });

  it("refuses a page that is not in the table and changes nothing", async () => {
    start("");
    await screen.findByTestId("home");
    await expect(navigateTo("/pages/missing/index")).rejects.toThrow("no such page");
    await expect(reLaunch("/pages/missing/index")).rejects.toThrow();
    expect(stackPaths()).toEqual(["pages/index/index"]);
  });

  it("opens an address typed by hand as a fresh stack", async () => {
    start("");
    await screen.findByTestId("home");
    act(() => void navigateTo("/pages/edit/index?docId=d1"));
    await screen.findByTestId("edit");
    act(() => {
      window.history.pushState(null, "", "#/pages/custom/3");
      window.dispatchEvent(new PopStateEvent("popstate", { state: null }));
    });
    await screen.findByTestId("custom");
    expect(stackPaths()).toEqual(["pages/custom/3"]);
  });
});
