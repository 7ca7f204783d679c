// Renders our logo (core/assets/logo.svg) into the icon files the build ships:
// the favicons, the logo the pages show, and the desktop icon sizes.
// Usage: node scripts/render-icons.mjs [output folder, default public/]
import { Resvg } from "@resvg/resvg-js";
import fs from "node:fs";
import path from "node:path";
import { fileURLToPath } from "node:url";

const root = path.dirname(path.dirname(fileURLToPath(import.meta.url)));
const outDir = path.resolve(process.argv[2] ?? path.join(root, "public"));
const svg = fs.readFileSync(path.join(root, "core/assets/logo.svg"));

const DESKTOP_SIZES = [16, 24, 32, 48, 64, 128, 256, 512];
const ICO_SIZES = [16, 32, 48];

function png(size) {
  return Buffer.from(new Resvg(svg, { fitTo: { mode: "width", value: size } }).render().asPng());
}

// An .ico file holding PNG images, which every current reader accepts.
function ico(images) {
  const header = Buffer.alloc(6);
  header.writeUInt16LE(0, 0);
  header.writeUInt16LE(1, 2);
  header.writeUInt16LE(images.length, 4);
  let offset = 6 + 16 * images.length;
  const entries = images.map(({ size, data }) => {
    const entry = Buffer.alloc(16);
    entry.writeUInt8(size >= 256 ? 0 : size, 0);
    entry.writeUInt8(size >= 256 ? 0 : size, 1);
    entry.writeUInt16LE(1, 4);
    entry.writeUInt16LE(32, 6);
    entry.writeUInt32LE(data.length, 8);
    entry.writeUInt32LE(offset, 12);
    offset += data.length;
    return entry;
  });
  return Buffer.concat([header, ...entries, ...images.map((image) => image.data)]);
}

function write(relative, data) {
  const file = path.join(outDir, relative);
  fs.mkdirSync(path.dirname(file), { recursive: true });
  fs.writeFileSync(file, data);
}

const rendered = new Map(
  [...new Set([...DESKTOP_SIZES, ...ICO_SIZES, 192])].map((size) => [size, png(size)]),
);
write("favicon.ico", ico(ICO_SIZES.map((size) => ({ size, data: rendered.get(size) }))));
write("favicon.png", rendered.get(192));
write("static/images/assets/logo.png", rendered.get(256));
write("static/images/assets/logo.svg", svg);
for (const size of DESKTOP_SIZES) {
  write(`static/icons/hicolor/${size}x${size}/apps/lectorin.png`, rendered.get(size));
}
