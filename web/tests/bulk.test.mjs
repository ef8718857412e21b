// ×10 and Max in an upgrade window, played through the page.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { browser, dulcoraBinary, hasScene, openPage, screenshot, startGame, tapObject, ui, useBrowser } from "./harness.mjs";

const SELLER_WINDOW = "/Ui/Windows/Seller";

useBrowser(hasScene);

test("×10 buys ten seller levels at the price it shows, Max what the rest covers", { skip: !hasScene && "no game scene yet" }, async () => {
  const dir = mkdtempSync(join(tmpdir(), "dulcora-bulk-"));
  const save = join(dir, "save.db");
  execFileSync(dulcoraBinary(), ["script", "--save", save, "-"], {
    input: "store set TutorialDone int 1\nstore set _money string 1000000\nstart\nquit\n",
  });
  const game = await startGame({ save });
  try {
    const { page, context, errors } = await openPage(browser, game.url);
    // A day without a daily bonus: its window comes first.
    const daily = ui(page, "/Ui/Windows/Daily/Close");
    await daily.waitFor({ state: "visible", timeout: 15000 });
    await daily.click();
    await ui(page, "/Ui/Windows/Daily").waitFor({ state: "hidden" });
    // The shop is to the right: the player drags the view there.
    const { width, height } = page.viewportSize();
    for (let i = 0; i < 20; ++i) {
      const q = await page.evaluate(() => window.dulcora.screenPointOf("/Shop/Line0/UpgradeSeller"));
      if (q && q.x > width * 0.15 && q.x < width * 0.7) break;
      // Back a little when a drag took it past the left edge.
      const back = q && q.x <= width * 0.15;
      const [from, step] = back ? [0.3, 0.03] : [0.85, -0.05];
      await page.mouse.move(width * from, height * 0.55);
      await page.mouse.down();
      for (let k = 1; k <= 10; ++k) {
        await page.mouse.move(width * (from + step * k), height * 0.55);
        await page.waitForTimeout(20);
      }
      await page.mouse.up();
      await page.waitForTimeout(400);
    }
    await page.waitForFunction(() => {
      const q = window.dulcora.screenPointOf("/Shop/Line0/UpgradeSeller");
      return q && q.x > 0 && q.y > 0 && q.x < window.innerWidth && q.y < window.innerHeight;
    });
    await tapObject(page, "/Shop/Line0/UpgradeSeller");
    await ui(page, SELLER_WINDOW).waitFor({ state: "visible" });
    const ten = ui(page, `${SELLER_WINDOW}/Buy10`);
    await ten.filter({ hasText: /×10/ }).waitFor();
    await screenshot(page, "bulk-seller");
    const level = ui(page, `${SELLER_WINDOW}/Level`);
    assert.equal(await level.innerText(), "Level 1");
    await ten.click();
    await level.filter({ hasText: "Level 11" }).waitFor();

    const max = ui(page, `${SELLER_WINDOW}/BuyMax`);
    const shown = await max.innerText();
    const presses = Number(/× ?(\d+)/.exec(shown)[1]);
    assert.ok(presses > 0, shown);
    await max.click();
    await level.filter({ hasText: `Level ${11 + presses}` }).waitFor();
    await page.waitForFunction((p) => /×0/.test(document.querySelector(`.ui[data-path="${p}"]`).innerText), `${SELLER_WINDOW}/BuyMax`);
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await game.stop();
    rmSync(dir, { recursive: true, force: true });
  }
});
