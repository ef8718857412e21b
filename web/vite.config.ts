import { defineConfig } from "vite";

// The game server serves dist/ itself (and checks that the socket's page
// comes from it), so the client is always built, never proxied.
export default defineConfig({
  base: "/",
  build: { outDir: "dist", emptyOutDir: true, sourcemap: true, chunkSizeWarningLimit: 1024 },
});
