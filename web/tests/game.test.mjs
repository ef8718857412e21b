// The game scene in the browser. Paths name the scene's objects; a test of
// a longer flow (the truck, a sale, a window) adds its steps here.
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { existsSync } from "node:fs";
import { join } from "node:path";
import { launchBrowser, openPage, root, screenshot, startGame, tapObject, ui } from "./harness.mjs";

const hasScene = existsSync(join(root, "scene", "dulcora.json"));
const MONEY = "/Ui/Hud/Money";
const MACHINE = "/Factory/Line0/Machine";
const LINE_STORAGE_COUNT = "/Factory/Line0/Storage/Count";

let browser;
before(async () => {
  if (hasScene) browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

const textOf = (page, path) => page.evaluate((p) => window.dulcora.textOf(p), path);

test("the first machine tapped through the canvas fills its line storage", { skip: !hasScene && "no game scene yet" }, async () => {
  const game = await startGame();
  try {
    const { page, context, errors } = await openPage(browser, game.url);
    await ui(page, MONEY).waitFor({ state: "visible" });
    await screenshot(page, "game-start");
    const before = Number(await textOf(page, LINE_STORAGE_COUNT));
    await tapObject(page, MACHINE);
    await page.waitForFunction(
      ([p, n]) => Number(window.dulcora.textOf(p)) > n,
      [LINE_STORAGE_COUNT, before],
      { timeout: 20000 },
    );
    await screenshot(page, "game-first-product");
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await game.stop();
    game.cleanup();
  }
});
