import { defineConfig, type Plugin } from "vite";

// The app's manifest and icon, for the standalone site only.
const installable: Plugin = {
  name: "dulcora-installable",
  transformIndexHtml: () => [
    { tag: "link", attrs: { rel: "manifest", href: "manifest.webmanifest" }, injectTo: "head" },
    { tag: "link", attrs: { rel: "apple-touch-icon", href: "icons/icon-192.png" }, injectTo: "head" },
    { tag: "meta", attrs: { name: "mobile-web-app-capable", content: "yes" }, injectTo: "head" },
  ],
};

// The client's script is loaded by the page's small entry (src/boot.ts) once
// the game's worker runs; the page fetches it meanwhile.
const preloadClient = (base: string): Plugin => ({
  name: "dulcora-preload-client",
  apply: "build",
  transformIndexHtml: {
    order: "post",
    handler: (_html, context) =>
      Object.values(context.bundle ?? {})
        .filter((c) => c.type === "chunk" && c.isDynamicEntry && c.name === "main")
        .map((c) => ({ tag: "link", attrs: { rel: "modulepreload", crossorigin: true, href: `${base}${c.fileName}` }, injectTo: "head" as const })),
  },
});

// The game server serves dist/ itself (and checks that the socket's page
// comes from it), so the client is always built, never proxied. The
// standalone site (`vite build --mode site`, run by `make site`) adds the
// app's manifest and icons from site/, and runs the game in a worker of the
// page; its paths are relative, so it may live in any folder of a server.
export default defineConfig(({ mode }) => {
  const site = mode === "site";
  return {
    base: site ? "./" : "/",
    publicDir: site ? "site" : false,
    define: site ? { "import.meta.env.VITE_DULCORA_STANDALONE": JSON.stringify("1") } : {},
    plugins: [preloadClient(site ? "./" : "/"), ...(site ? [installable] : [])],
    build: { outDir: "dist", emptyOutDir: true, sourcemap: !site, chunkSizeWarningLimit: 1024 },
    worker: { format: "iife" },
  };
});
