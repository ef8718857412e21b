// Hints after the tutorial: a player who has bought nothing for a while
// hears what limits income and what to buy; dismissable, and off in the settings.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { browser, dulcoraBinary, hasScene, openPage, screenshot, startGame, ui, useBrowser } from "./harness.mjs";


useBrowser(hasScene);

// After the tutorial, ten minutes of play since the last purchase.
function stalledSave(dir) {
  const save = join(dir, "save.db");
  const play = JSON.stringify({ earned: 500, made: 40, served: 30, played: 900, sinceBought: 600, minuteSeconds: 0, minutes: [] });
  const script = ["store set TutorialDone int 1", `record set play ${play}`, "record get play", ""].join("\n");
  const out = execFileSync(dulcoraBinary(), ["script", "--save", save, "-"], { input: script }).toString();
  assert.match(out, /sinceBought/);
  return save;
}

test("hints: a stalled player is told what limits income; dismissed and switched off", { skip: !hasScene && "no game scene yet" }, async () => {
  const dir = mkdtempSync(join(tmpdir(), "dulcora-hints-"));
  const game = await startGame({ save: stalledSave(dir) });
  try {
    const { page, context, errors } = await openPage(browser, game.url);
    const daily = ui(page, "/Ui/Windows/Daily/Close");
    await daily.waitFor({ state: "visible", timeout: 15000 });
    await daily.click();
    const hint = page.locator(".hint");
    await hint.waitFor({ state: "visible", timeout: 10000 });
    assert.match(await hint.innerText(), /Income is limited now by: (production|trucks|main storage|checkouts)\. (Upgrade|Open)/);
    await screenshot(page, "hint");

    // Off in the settings, on again.
    await page.getByRole("button", { name: "Settings" }).click();
    const box = page.getByRole("checkbox", { name: "Hints" });
    assert.equal(await box.isChecked(), true);
    await box.uncheck();
    await hint.waitFor({ state: "hidden" });
    await page.keyboard.press("Escape");
    await page.waitForTimeout(2500); // another record comes: still quiet
    assert.equal(await hint.isVisible(), false);
    await page.getByRole("button", { name: "Settings" }).click();
    await page.getByRole("checkbox", { name: "Hints" }).check();
    await page.keyboard.press("Escape");
    await hint.waitFor({ state: "visible" });

    // Dismissed, it keeps quiet while nothing is bought.
    await hint.getByRole("button", { name: "Got it" }).click();
    await hint.waitFor({ state: "hidden" });
    await page.waitForTimeout(2500);
    assert.equal(await hint.isVisible(), false);
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await game.stop();
    game.cleanup();
  }
});

// The hint stands over the bottom of the screen: not on the bottom-left
// button's note (what it buys next), at the narrowest phone in the longer
// language.
test("the hint leaves the bottom-left button's note in sight", { skip: !hasScene && "no game scene yet" }, async () => {
  const dir = mkdtempSync(join(tmpdir(), "dulcora-hints-"));
  const game = await startGame({ save: stalledSave(dir), args: ["--culture", "ru-RU"] });
  try {
    const { page, context, errors } = await openPage(browser, game.url, { width: 360, height: 640 });
    const daily = ui(page, "/Ui/Windows/Daily/Close");
    await daily.waitFor({ state: "visible", timeout: 15000 });
    await daily.click();
    await page.locator(".hint").waitFor({ state: "visible", timeout: 10000 });
    const { hint, note } = await page.evaluate(() => {
      const cheapest = document.querySelector('.ui[data-path="/Ui/Cheapest"]');
      const box = cheapest.getBoundingClientRect();
      const after = getComputedStyle(cheapest, "::before");
      const bottom = box.top - parseFloat(after.marginBottom);
      return {
        hint: document.querySelector(".hint").getBoundingClientRect().toJSON(),
        note: { text: cheapest.dataset.note, top: bottom - parseFloat(after.height), bottom },
      };
    });
    assert.match(note.text, /^Далее: /);
    assert.ok(hint.bottom <= note.top + 1, `the hint (bottom ${hint.bottom}) covers the note (top ${note.top})`);
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await game.stop();
    game.cleanup();
  }
});
