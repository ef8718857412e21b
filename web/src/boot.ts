import "@fontsource-variable/nunito";
import "./style.css";
import "./theme.css";
import "./browserSave.css";
import { standaloneGame } from "./standaloneGame";

// The page's entry. The standalone game's worker starts first, so the game
// loads (its module compiled, its scene read) while the client is fetched,
// compiled and set up: three.js, the world's models and the interface take
// a phone longer than the game does. The client's script runs once the
// worker does (a worker's start waits for a free moment of the page).
const game = standaloneGame();
// The game's font, fetched now: the world's signs are drawn in it, and drawn
// again if it comes after them.
void document.fonts?.load(`800 64px "Nunito Variable"`, "Aa Яя").catch(() => undefined);
const running = game ? Promise.race([game.loading, new Promise((wait) => setTimeout(wait, 1000))]) : Promise.resolve();
running.then(() => import("./main")).catch((error: unknown) => {
  const status = document.getElementById("status")!;
  status.textContent = `The game cannot load: ${String(error)}`;
  status.hidden = false;
});
