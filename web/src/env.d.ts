/// <reference types="vite/client" />

interface ImportMetaEnv {
  // "1" in the standalone build: the game runs in this page's worker.
  readonly VITE_DULCORA_STANDALONE?: string;
  // The daily bonus's time server for the standalone build (none: the site's
  // own time).
  readonly VITE_DULCORA_TIME_SERVER?: string;
}
