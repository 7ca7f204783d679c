import { describe, expect, it } from "vitest";
import { ariaShortcuts, withShortcut } from "./IconButton";

describe("a control's shortcut", () => {
  it.each([
    ["Ctrl+S", "Control+S"],
    ["Ctrl+Shift+F", "Control+Shift+F"],
    ["F6 / Shift+F6", "F6 Shift+F6"],
    ["Esc", "Escape"],
    ["Shift+Enter", "Shift+Enter"],
    // A word that merely holds the letters stays as it is.
    ["Escape", "Escape"],
  ])("%s is spelt %s for aria-keyshortcuts", (shortcut, spelt) => {
    expect(ariaShortcuts(shortcut)).toBe(spelt);
  });

  it("is shown after the label in the tooltip, and left out when there is none", () => {
    expect(withShortcut("Next match", "Enter")).toBe("Next match (Enter)");
    expect(withShortcut("Close", undefined)).toBe("Close");
    expect(ariaShortcuts(undefined)).toBeUndefined();
  });
});
