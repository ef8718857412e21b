// The messages between the page and the game's Web Worker. The game's own
// messages ride inside as text, exactly as the WebSocket carries them.
export type ToWorker =
  // `take`: the player chose to play here, though another tab has the save.
  | { type: "start"; base: string; settings: string[]; take: boolean }
  | { type: "client"; text: string }
  | { type: "stop" }
  | { type: "export" }
  | { type: "import"; bytes: Uint8Array };

export type FromWorker =
  // The worker runs and has the start message: the game is loading.
  | { type: "loading" }
  | { type: "started" }
  | { type: "failed"; reason: string }
  | { type: "game"; text: string }
  | { type: "storage"; error: string }
  | { type: "exported"; bytes: Uint8Array }
  | { type: "import-refused"; reason: string }
  | { type: "restart" }
  // Another tab plays the save (this one never started, or let go of it).
  | { type: "elsewhere" };
