import react from "@vitejs/plugin-react";
import { fileURLToPath } from "node:url";
import { defineConfig } from "vitest/config";
import { thirdPartyNotices } from "./scripts/third-party-notices.ts";

// `npm run dev` calls a running lectorin-server, named by LECTORIN_URL
// (http://127.0.0.1:PORT); the server only answers its own origin.
const server = process.env.LECTORIN_URL;
const outDir = fileURLToPath(new URL("dist-h5", import.meta.url));

export default defineConfig({
  plugins: [react(), thirdPartyNotices(outDir)],
  server: {
    proxy: server
      ? { "/api": { target: server, changeOrigin: true, headers: { Origin: server } } }
      : undefined,
  },
  build: {
    outDir,
    emptyOutDir: true,
    // The entry document links exactly one stylesheet, whatever page is first.
    cssCodeSplit: false,
    target: "es2022",
    assetsInlineLimit: 0,
    // Tells the end-to-end tests and bench/client-load which chunks hold which page.
    manifest: true,
    rolldownOptions: {
      output: {
        entryFileNames: "assets/main-[hash].js",
        chunkFileNames: "assets/[name]-[hash].js",
      },
    },
  },
  test: {
    environment: "jsdom",
    globals: true,
    include: ["{core,data,workspace,pages,scripts}/**/*.test.{ts,tsx}"],
    setupFiles: ["test/setup.ts"],
    restoreMocks: true,
  },
});
