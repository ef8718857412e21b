// Opens the game at phone and desktop size and saves screenshots to look at
// while working on the client's appearance: node tools/look.mjs [out-dir]
import { launchBrowser, startGame, screenshot } from "../tests/harness.mjs";
const game = await startGame();
const browser = await launchBrowser();
try {
  for (const [name, viewport, scale] of [["phone", { width: 390, height: 844 }, 3], ["desktop", { width: 1440, height: 900 }, 1]]) {
    const context = await browser.newContext({ viewport, deviceScaleFactor: scale });
    const page = await context.newPage();
    page.on("console", (m) => m.type() === "error" && console.log("console:", m.text()));
    page.on("pageerror", (e) => console.log("pageerror:", String(e)));
    await page.goto(game.url);
    await page.waitForFunction(() => window.dulcora?.run > 0);
    await page.waitForTimeout(2500);
    console.log(name, await screenshot(page, `look-${name}`), JSON.stringify(await page.evaluate(() => window.dulcora.stats())));
    await context.close();
  }
} finally {
  await browser.close();
  await game.stop();
  game.cleanup();
}
