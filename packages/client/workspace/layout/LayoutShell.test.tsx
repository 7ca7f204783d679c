import { act, fireEvent, render, screen } from "@testing-library/react";
import { setLanguage } from "../../core/i18n/language";
import { registerSettingsLauncher } from "../../core/plugins/hostHooks";
import { pageVariantStore } from "../../core/ui/pageVariant";

const updates: unknown[] = [];
vi.mock("../../core/rpc/rpc", () => ({
  rpc: async (action: string, payload: Record<string, unknown> = {}) => {
    if (action === "settings.update") updates.push(payload);
    return { style: payload.style ?? "gentle", showThinking: true };
  },
}));

const { LayoutShell } = await import("./LayoutShell");

// jsdom has no media queries: give it one window width.
function setViewportWidth(width: number) {
  window.matchMedia = ((query: string) => {
    const limit = Number(/max-width: (\d+)px/.exec(query)?.[1]);
    return {
      matches: width <= limit,
      media: query,
      addEventListener: () => {},
      removeEventListener: () => {},
    };
  }) as unknown as typeof window.matchMedia;
}

beforeEach(() => {
  setLanguage("zh");
  setViewportWidth(1280);
  updates.length = 0;
  registerSettingsLauncher(undefined as unknown as () => void);
});

const gear = () => screen.getByRole("button", { name: "设置" });

describe("the settings gear", () => {
  it("calls a registered launcher and opens no drop-down", () => {
    const launcher = vi.fn();
    registerSettingsLauncher(launcher);
    render(<LayoutShell variant="custom" content={<p>页</p>} />);
    fireEvent.click(gear());
    expect(launcher).toHaveBeenCalledTimes(1);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it.each([
    ["editor", true],
    ["custom", false],
  ] as const)("offers the review style on the %s page: %s", (variant, offered) => {
    render(<LayoutShell variant={variant} content={<p>页</p>} editor={<p>文</p>} />);
    fireEvent.click(gear());
    expect(screen.queryByText("审阅风格") !== null).toBe(offered);
    expect(screen.queryByText("显示思考过程（CoT）") !== null).toBe(offered);
  });

  it("sends a chosen review style and keeps the drop-down open", async () => {
    render(<LayoutShell variant="editor" editor={<p>文</p>} />);
    fireEvent.click(gear());
    await act(async () => {
      fireEvent.click(screen.getByText("严厉"));
    });
    expect(updates).toEqual([{ style: "strict" }]);
    expect(screen.getByText("严厉").closest(".menu-radio")).toHaveClass("checked");
    expect(screen.getByRole("menu")).toBeInTheDocument();
  });
});

describe("the sidebar", () => {
  const region = () => document.querySelector<HTMLElement>("[data-sidebar-region]")!;

  it("follows a drag of its edge within 160..480 and stores every width", () => {
    render(<LayoutShell variant="editor" sidebar={<nav>目录</nav>} editor={<p>文</p>} />);
    expect(region().style.width).toBe("260px");
    const handle = document.querySelector("[data-sidebar-resizer]")!;
    fireEvent.mouseDown(handle, { clientX: 260 });
    fireEvent.mouseMove(document, { clientX: 300 });
    expect(region().style.width).toBe("300px");
    expect(region().style.transition).toBe("none");
    fireEvent.mouseMove(document, { clientX: 2000 });
    expect(region().style.width).toBe("480px");
    fireEvent.mouseMove(document, { clientX: -500 });
    fireEvent.mouseUp(document);
    expect(region().style.width).toBe("160px");
    expect(window.localStorage.getItem("lectorin-sidebar-width")).toBe('{"data":160}');
    // After the drag, moves no longer resize.
    fireEvent.mouseMove(document, { clientX: 400 });
    expect(region().style.width).toBe("160px");
  });

  it("collapses to width 0 and keeps its content mounted, and the head bar reopens it", () => {
    render(<LayoutShell variant="editor" sidebar={<nav>目录</nav>} editor={<p>文</p>} />);
    act(() => pageVariantStore.getState().setSidebarOpen(false));
    expect(region().style.width).toBe("0px");
    expect(screen.getByText("目录")).toBeInTheDocument();
    fireEvent.click(screen.getByRole("button", { name: "打开侧栏" }));
    expect(region().style.width).toBe("260px");
  });

  it("opens as a drawer in a narrow window, closed at first, and a click in the page closes it", () => {
    setViewportWidth(900);
    render(<LayoutShell variant="editor" sidebar={<nav>目录</nav>} editor={<p>文</p>} ai={<p>AI</p>} />);
    expect(screen.queryByText("目录")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "打开侧栏" }));
    fireEvent.click(screen.getByText("目录"));
    expect(screen.getByText("目录")).toBeInTheDocument();
    fireEvent.click(screen.getByText("文"));
    expect(screen.queryByText("目录")).toBeNull();
  });
});

describe("the footer bar", () => {
  it.each([
    ["with a footer", <span key="f">© 2026</span>, "34px"],
    ["without one", undefined, "0px"],
  ])("%s is %s high", (_case, footer, height) => {
    render(<LayoutShell variant="home" content={<p>页</p>} footer={footer} />);
    expect(document.querySelector<HTMLElement>(".shell-foot")!.style.height).toBe(height);
  });
});
