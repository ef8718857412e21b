// The page's settings: the gear, each choice taking effect at once, kept in
// the save across reloads and new starts of the game.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { browser, dulcoraBinary, hasScene, openPage, screenshot, startGame, ui, useBrowser, waitForScene } from "./harness.mjs";

const MONEY = "/Ui/Hud/Money";

useBrowser(hasScene);

// A save that starts with this much money.
function saveWithMoney(dir, money) {
  const save = join(dir, "save.db");
  execFileSync(dulcoraBinary(), ["script", "--save", save, "-"], { input: `store set _money string ${money}\nstart\nquit\n` });
  return save;
}

const moneyText = (page) => page.evaluate((p) => window.dulcora.textOf(p), MONEY);

test("settings: the notation rewrites every amount at once and stays chosen", { skip: !hasScene && "no game scene yet" }, async () => {
  const dir = mkdtempSync(join(tmpdir(), "dulcora-settings-"));
  const game = await startGame({ save: saveWithMoney(dir, 1234567) });
  try {
    const { page, context, errors } = await openPage(browser, game.url);
    await ui(page, MONEY).waitFor({ state: "visible" });
    assert.equal(await moneyText(page), "1.2M");

    const gear = page.getByRole("button", { name: "Settings" });
    await gear.click();
    const panel = page.getByRole("dialog", { name: "Settings" });
    await panel.waitFor();
    await screenshot(page, "settings-panel");
    assert.match(await panel.locator('[data-about="version"]').innerText(), /^\d+\.\d+\.\d+/);
    assert.equal(await panel.locator('[data-about="save"]').innerText(), game.save);

    await panel.getByRole("radio", { name: /Scientific/ }).click();
    await waitForScene(page, 2);
    await page.waitForFunction((p) => window.dulcora.textOf(p) === "1.23e6", MONEY);
    await panel.getByRole("radio", { name: /Engineering/ }).click();
    await waitForScene(page, 3);
    await page.waitForFunction((p) => window.dulcora.textOf(p) === "1.23E6", MONEY);

    // Switches are remembered; Escape closes the panel and gives the focus back.
    await panel.getByRole("checkbox", { name: "Reminders" }).uncheck();
    await panel.getByRole("checkbox", { name: "Reduce motion" }).check();
    await page.waitForFunction(() => document.documentElement.classList.contains("reduce-motion"));
    await page.keyboard.press("Escape");
    await panel.waitFor({ state: "hidden" });
    assert.equal(await page.evaluate(() => document.activeElement?.getAttribute("aria-label")), "Settings");
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await game.stop();
  }
  // A new start of the game on the same save keeps every choice.
  const again = await startGame({ save: game.save });
  try {
    const { page, context } = await openPage(browser, again.url);
    await page.waitForFunction((p) => window.dulcora.textOf(p) === "1.23E6", MONEY);
    await page.keyboard.press("s");
    const panel = page.getByRole("dialog", { name: "Settings" });
    await panel.waitFor();
    assert.equal(await panel.getByRole("radio", { name: /Engineering/ }).getAttribute("aria-checked"), "true");
    assert.equal(await panel.getByRole("checkbox", { name: "Reminders" }).isChecked(), false);
    assert.equal(await panel.getByRole("checkbox", { name: "Reduce motion" }).isChecked(), true);
    await context.close();
  } finally {
    await again.stop();
    rmSync(dir, { recursive: true, force: true });
  }
});
