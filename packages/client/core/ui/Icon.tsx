import type { CSSProperties } from "react";

const GLYPHS: Record<string, string> = {
  menu: "☰",
  plus: "+",
  trash: "✕",
  more: "⋯",
  up: "↑",
  down: "↓",
  edit: "✎",
  chevronRight: "›",
  chevronDown: "⌄",
  chevronLeft: "‹",
  save: "✓",
  sparkles: "✦",
  send: "➤",
  stop: "■",
  refresh: "↻",
  download: "⇩",
  close: "✕",
  file: "📄",
  outline: "☰",
  book: "📖",
  warn: "⚠",
  gear: "⚙",
  goal: "◎",
};

// The gear is drawn as a shape rather than a glyph: fonts draw ⚙ at very
// different sizes and some as a colour emoji. Eight teeth on a 24-unit grid.
const GEAR_PATH =
  "M9.99 3.64L10.54 1.1L13.46 1.1L14.01 3.64L16.49 4.67L18.67 3.26L20.74 5.33L19.33 7.51L20.36 9.99" +
  "L22.9 10.54L22.9 13.46L20.36 14.01L19.33 16.49L20.74 18.67L18.67 20.74L16.49 19.33L14.01 20.36" +
  "L13.46 22.9L10.54 22.9L9.99 20.36L7.51 19.33L5.33 20.74L3.26 18.67L4.67 16.49L3.64 14.01L1.1 13.46" +
  "L1.1 10.54L3.64 9.99L4.67 7.51L3.26 5.33L5.33 3.26L7.51 4.67Z" +
  "M15.6 12A3.6 3.6 0 1 0 8.4 12A3.6 3.6 0 1 0 15.6 12Z";
const GEAR_MASK = `url("data:image/svg+xml,${encodeURIComponent(
  `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 24 24"><path fill-rule="evenodd" d="${GEAR_PATH}"/></svg>`,
)}")`;

interface IconProps {
  name: string;
  size?: number | string;
  color?: string;
  className?: string;
  style?: CSSProperties;
}

export function Icon({ name, size = 28, color, className, style }: IconProps) {
  const length = typeof size === "number" ? `${size}px` : size;
  if (name === "gear") {
    const mask = `${GEAR_MASK} center / contain no-repeat`;
    return (
      <span
        className={className ? `icon ${className}` : "icon"}
        data-icon="gear"
        aria-hidden="true"
        style={{
          width: length,
          height: length,
          backgroundColor: color ?? "currentColor",
          mask,
          WebkitMask: mask,
          ...style,
        }}
      />
    );
  }
  return (
    <span
      className={className ? `icon ${className}` : "icon"}
      aria-hidden="true"
      style={{ fontSize: length, lineHeight: 1, color, ...style }}
    >
      {GLYPHS[name] ?? name}
    </span>
  );
}
