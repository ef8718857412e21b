// Opens the game at phone and desktop size and saves screenshots to look at
// while working on the client's appearance:
//   node tools/look.mjs [--save FILE] [--pan PIXELS]...
// Each --pan drags the world that far to the left and takes one more picture.
import { copyFileSync, mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { launchBrowser, startGame, screenshot } from "../tests/harness.mjs";

const args = process.argv.slice(2);
const saveAt = args.indexOf("--save");
const pans = args.flatMap((a, i) => (a === "--pan" ? [Number(args[i + 1])] : []));
let save;
if (saveAt >= 0) {
  save = join(mkdtempSync(join(tmpdir(), "dulcora-look-")), "save.db");
  copyFileSync(args[saveAt + 1], save);
}
const game = await startGame({ save });
const browser = await launchBrowser();
try {
  for (const [name, viewport, scale] of [["phone", { width: 390, height: 844 }, 3], ["desktop", { width: 1440, height: 900 }, 1]]) {
    const context = await browser.newContext({ viewport, deviceScaleFactor: scale });
    const page = await context.newPage();
    page.on("console", (m) => m.type() === "error" && console.log("console:", m.text()));
    page.on("pageerror", (e) => console.log("pageerror:", String(e)));
    page.on("crash", () => console.log("page crashed"));
    await page.goto(game.url);
    await page.waitForFunction(() => window.dulcora?.run > 0);
    await page.waitForTimeout(2500);
    console.log(name, await screenshot(page, `look-${name}`), JSON.stringify(await page.evaluate(() => window.dulcora.stats())));
    let k = 0;
    for (const dx of pans) {
      const y = viewport.height * 0.45;
      const x0 = viewport.width * 0.8;
      await page.mouse.move(x0, y);
      await page.mouse.down();
      for (let s = 1; s <= 20; ++s) {
        await page.mouse.move(x0 - (dx * s) / 20, y);
        await page.waitForTimeout(30);
      }
      await page.mouse.up();
      await page.waitForTimeout(1500);
      console.log(name, await screenshot(page, `look-${name}-${++k}`), JSON.stringify(await page.evaluate(() => window.dulcora.stats())));
    }
    await context.close();
  }
} finally {
  await browser.close();
  await game.stop();
  game.cleanup();
}
