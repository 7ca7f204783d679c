import { fireEvent, render } from "@testing-library/react";
import { useRef } from "react";
import { useStickToBottom } from "./useStickToBottom";

const stick = { current: true };

function Turns() {
  const end = useRef<HTMLDivElement>(null);
  const scrollToBottom = useStickToBottom(end, stick);
  return (
    <div data-testid="turns" style={{ overflowY: "auto" }}>
      <button type="button" onClick={scrollToBottom}>
        end
      </button>
      <div ref={end} />
    </div>
  );
}

describe("useStickToBottom", () => {
  beforeEach(() => {
    vi.useFakeTimers({ toFake: ["requestAnimationFrame", "cancelAnimationFrame", "setTimeout"] });
    stick.current = true;
  });
  afterEach(() => vi.useRealTimers());

  function setup() {
    const { getByTestId, getByRole, unmount } = render(<Turns />);
    const turns = getByTestId("turns");
    const scrollToBottom = () => fireEvent.click(getByRole("button"));
    Object.defineProperty(turns, "scrollHeight", { configurable: true, get: () => 900 });
    const reads = vi.spyOn(turns, "scrollHeight", "get");
    return { turns, reads, unmount, scrollToBottom };
  }

  it("scrolls to the end once per frame, however often it is asked", () => {
    const { turns, reads, scrollToBottom } = setup();
    scrollToBottom();
    scrollToBottom();
    scrollToBottom();
    expect(reads).not.toHaveBeenCalled();
    vi.advanceTimersToNextFrame();
    expect(reads).toHaveBeenCalledTimes(1);
    expect(turns.scrollTop).toBe(900);
  });

  it.each([
    ["the writer scrolled away", () => (stick.current = false)],
    ["the turns went away", (unmount: () => void) => unmount()],
  ])("does not scroll when, before the frame, %s", (_case, meanwhile) => {
    const { turns, reads, unmount, scrollToBottom } = setup();
    scrollToBottom();
    meanwhile(unmount);
    vi.advanceTimersToNextFrame();
    expect(reads).not.toHaveBeenCalled();
    expect(turns.scrollTop).toBe(0);
  });
});
