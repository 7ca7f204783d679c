// Which item of a list of `count` a navigation key moves to from `index`
// (-1 when none has the focus yet); null for a key that does not move. The
// arrows of the other orientation do nothing, so a list inside another keeps
// them for its own use.
export function moveIndex(
  key: string,
  index: number,
  count: number,
  orientation: "horizontal" | "vertical",
): number | null {
  if (count === 0) return null;
  const [back, forward] = orientation === "vertical" ? ["ArrowUp", "ArrowDown"] : ["ArrowLeft", "ArrowRight"];
  switch (key) {
    case forward:
      return index < 0 ? 0 : (index + 1) % count;
    case back:
      return index < 0 ? count - 1 : (index - 1 + count) % count;
    case "Home":
      return 0;
    case "End":
      return count - 1;
    default:
      return null;
  }
}

// Shift+F10 and the context-menu key: the keyboard's right click.
export function isContextMenuKey(event: { key: string; shiftKey: boolean }): boolean {
  return event.key === "ContextMenu" || (event.shiftKey && event.key === "F10");
}
