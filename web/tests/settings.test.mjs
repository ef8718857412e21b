// The page's settings: the gear, each choice taking effect at once, kept in
// the save across reloads and new starts of the game.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { browser, dulcoraBinary, hasScene, makeSave, openPage, screenshot, startGame, ui, useBrowser, waitForScene } from "./harness.mjs";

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

test("settings: the music's mute and volume are heard at once and kept, in either language", { skip: !hasScene && "no game scene yet" }, async () => {
  const game = await startGame();
  const heard = (page) => page.evaluate(() => window.dulcora.musicHeard());
  const near = (page, level) => page.waitForFunction((l) => Math.abs((window.dulcora.musicHeard() ?? -1) - l) < 0.02, level);
  try {
    const { page, context, errors } = await openPage(browser, game.url);
    await ui(page, MONEY).waitFor({ state: "visible" });
    // The first press starts the sound, the music at full volume.
    await page.getByRole("button", { name: "Settings" }).click();
    const panel = page.getByRole("dialog", { name: "Settings" });
    await panel.waitFor();
    await near(page, 1);

    await panel.getByRole("slider", { name: "Music: Volume" }).fill("40");
    await near(page, 0.4);
    await panel.getByRole("checkbox", { name: "Music: Mute" }).check();
    await near(page, 0);
    // The effects keep their own settings.
    assert.equal(await panel.getByRole("checkbox", { name: "Effects: Mute" }).isChecked(), false);

    // In Russian the same switch, still on.
    await panel.getByRole("button", { name: "RU" }).click();
    await waitForScene(page, 2);
    await page.getByRole("checkbox", { name: "Музыка: Без звука" }).waitFor();
    assert.equal(await page.getByRole("checkbox", { name: "Музыка: Без звука" }).isChecked(), true);
    await screenshot(page, "settings-music-ru");
    await page.getByRole("button", { name: "EN" }).click();
    await waitForScene(page, 3);

    // The page loaded again hears no music, and shows the choice kept.
    await page.reload();
    await waitForScene(page);
    await page.getByRole("button", { name: "Settings" }).click();
    await panel.waitFor();
    assert.equal(await panel.getByRole("checkbox", { name: "Music: Mute" }).isChecked(), true);
    assert.equal(await panel.getByRole("slider", { name: "Music: Volume" }).inputValue(), "40");
    await near(page, 0);
    await panel.getByRole("checkbox", { name: "Music: Mute" }).uncheck();
    await near(page, 0.4);
    assert.ok((await heard(page)) > 0);
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await game.stop();
    game.cleanup();
  }
});

test("settings: with less motion the camera goes straight where the game puts it, and nothing sparkles", { skip: !hasScene && "no game scene yet" }, async () => {
  const dir = mkdtempSync(join(tmpdir(), "dulcora-calm-"));
  const save = makeSave(join(dir, "save.db"), [
    "store set TutorialDone int 1",
    "store set Tutorial int 1",
    "store set Arrow_Pointer int 1",
    "store set _currLevelExp string 999999999999",
  ]);
  const game = await startGame({ save });
  try {
    const { page, context, errors } = await openPage(browser, game.url);
    await page.waitForTimeout(1500);
    const daily = ui(page, "/Ui/Windows/Daily");
    if (await daily.isVisible()) {
      await ui(page, "/Ui/Windows/Daily/Close").click();
      await daily.waitFor({ state: "hidden" });
    }
    // The farthest the drawn camera trails the game's during a drag across the world.
    const dragLag = async (direction) => {
      const { width, height } = page.viewportSize();
      const from = { x: width * (direction > 0 ? 0.7 : 0.3), y: height * 0.45 };
      let most = 0;
      await page.mouse.move(from.x, from.y);
      await page.mouse.down();
      for (let s = 1; s <= 10; ++s) {
        await page.mouse.move(from.x - direction * width * 0.04 * s, from.y);
        await page.waitForTimeout(40);
        most = Math.max(most, await page.evaluate(() => window.dulcora.cameraLag()));
      }
      await page.mouse.up();
      for (let s = 0; s < 10; ++s) {
        await page.waitForTimeout(40);
        most = Math.max(most, await page.evaluate(() => window.dulcora.cameraLag()));
      }
      return most;
    };
    // As it is by default: the camera glides after the game's.
    assert.ok((await dragLag(1)) > 0.05, "the camera should glide by default");

    await page.getByRole("button", { name: "Settings" }).click();
    const panel = page.getByRole("dialog", { name: "Settings" });
    await panel.getByRole("checkbox", { name: "Reduce motion" }).check();
    await page.waitForFunction(() => document.documentElement.classList.contains("reduce-motion"));
    await page.keyboard.press("Escape");
    await panel.waitFor({ state: "hidden" });
    assert.ok((await dragLag(-1)) < 1e-3, "with less motion the camera jumps");

    // A level gained: no confetti, no sparks, no particles in the world.
    const levelUp = ui(page, "/Ui/Hud/LevelUp");
    await levelUp.waitFor({ state: "visible" });
    await levelUp.click();
    let effects = 0;
    for (let s = 0; s < 15; ++s) {
      await page.waitForTimeout(100);
      effects = Math.max(effects, await page.evaluate(() => document.querySelectorAll(".confetti, .spark").length + window.dulcora.stats().particles));
    }
    await screenshot(page, "settings-reduce-motion-level-up");
    assert.equal(effects, 0);
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await game.stop();
    rmSync(dir, { recursive: true, force: true });
  }
});
