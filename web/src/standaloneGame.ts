import { WorkerConnection } from "./workerConnection";

// The standalone build (`make site`) runs the game in this page's worker;
// otherwise the page is served by `dulcora play` and talks to it.
export const standalone = import.meta.env.VITE_DULCORA_STANDALONE === "1";

let game: WorkerConnection | null = null;

// The standalone game's worker, started at the first call (none for a page
// of `dulcora play`).
export function standaloneGame(): WorkerConnection | null {
  if (!standalone) return null;
  if (!game) {
    // The time server is a setting of the build. Without one (or when it
    // does not answer) the game takes the time of the site that served it,
    // which every web server sends with its answers.
    const setting = import.meta.env.VITE_DULCORA_TIME_SERVER;
    const timeServer = setting ? new URL(setting, location.href).href : "";
    game = new WorkerConnection([`timeserver.url=${timeServer}`]);
    game.start();
  }
  return game;
}
