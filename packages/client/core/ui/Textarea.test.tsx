import { fireEvent, render } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { isSendingEnter, Textarea } from "./Textarea";

describe("Enter in a text area", () => {
  it.each([
    { key: "Enter", shiftKey: false, isComposing: false, keyCode: 13, sends: true },
    { key: "Enter", shiftKey: true, isComposing: false, keyCode: 13, sends: false },
    { key: "Enter", shiftKey: false, isComposing: true, keyCode: 13, sends: false },
    { key: "Enter", shiftKey: false, isComposing: false, keyCode: 229, sends: false },
    { key: "a", shiftKey: false, isComposing: false, keyCode: 65, sends: false },
  ])("$key shift=$shiftKey composing=$isComposing code=$keyCode", ({ sends, ...event }) => {
    expect(isSendingEnter(event)).toBe(sends);
  });

  it.each([
    { init: { key: "Enter" }, sent: 1, prevented: true },
    { init: { key: "Enter", isComposing: true }, sent: 0, prevented: false },
    { init: { key: "Enter", keyCode: 229 }, sent: 0, prevented: false },
    { init: { key: "Enter", shiftKey: true }, sent: 0, prevented: false },
  ])("a key-down $init calls onEnter $sent times", ({ init, sent, prevented }) => {
    const onEnter = vi.fn();
    const { container } = render(<Textarea value="" onEnter={onEnter} />);
    const field = container.querySelector("textarea")!;
    const event = new KeyboardEvent("keydown", { ...init, bubbles: true, cancelable: true });
    field.dispatchEvent(event);
    expect(onEnter).toHaveBeenCalledTimes(sent);
    expect(event.defaultPrevented).toBe(prevented);
  });

  it("leaves Enter alone without onEnter and stops listening once unmounted", () => {
    const onEnter = vi.fn();
    const { container, unmount, rerender } = render(<Textarea value="" />);
    const field = container.querySelector("textarea")!;
    const plain = new KeyboardEvent("keydown", { key: "Enter", bubbles: true, cancelable: true });
    field.dispatchEvent(plain);
    expect(plain.defaultPrevented).toBe(false);
    expect(field.getAttribute("enterkeyhint")).toBe("enter");
    rerender(<Textarea value="" onEnter={onEnter} />);
    expect(field.getAttribute("enterkeyhint")).toBe("send");
    unmount();
    field.dispatchEvent(new KeyboardEvent("keydown", { key: "Enter", bubbles: true }));
    expect(onEnter).not.toHaveBeenCalled();
  });
});

describe("length limit", () => {
  it.each([
    { maxLength: 5, typed: "一二三四五六七", expected: "一二三四五" },
    { maxLength: 10, typed: "short", expected: "short" },
  ])("keeps at most $maxLength characters", ({ maxLength, typed, expected }) => {
    const onChange = vi.fn();
    const { container } = render(<Textarea value="" maxLength={maxLength} onChange={onChange} />);
    const field = container.querySelector("textarea")!;
    expect(field.maxLength).toBe(maxLength);
    fireEvent.change(field, { target: { value: typed } });
    expect(onChange).toHaveBeenLastCalledWith(expected);
  });

  it("allows 200000 characters unless told otherwise", () => {
    const { container } = render(<Textarea value="" />);
    expect(container.querySelector("textarea")!.maxLength).toBe(200000);
  });
});
