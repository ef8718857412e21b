// Every player: axe-core finds no serious or critical fault on the HUD, the
// page's own panels and the game's windows; the controls work from the
// keyboard and the HUD speaks through a live region.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { browser, hasScene, openPage, screenshot, startGame, ui, useBrowser } from "./harness.mjs";

// Given to the page before its own scripts: its CSP allows no script added later.
const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

useBrowser(hasScene);

// The serious and critical violations of WCAG 2 A and AA on what is shown.
async function violations(page) {
  const found = await page.evaluate(async () => {
    const r = await window.axe.run(document, { runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21aa"] } });
    return r.violations
      .filter((v) => v.impact === "serious" || v.impact === "critical")
      .map((v) => ({ id: v.id, nodes: v.nodes.slice(0, 3).map((n) => `${n.target.join(" ")}: ${n.failureSummary}`) }));
  });
  return found;
}

test("access: HUD, settings, windows pass axe; keyboard and live region work", { skip: !hasScene && "no game scene yet" }, async () => {
  const game = await startGame();
  try {
    const { page, context, errors } = await openPage(browser, game.url, undefined, axeSource);
    await ui(page, "/Ui/Hud/Money").waitFor({ state: "visible" });
    const zoomable = await page.evaluate(() => document.querySelector('meta[name="viewport"]').content);
    assert.doesNotMatch(zoomable, /user-scalable=no|maximum-scale/);

    const seen = {};
    seen.hud = await violations(page);
    await page.getByRole("button", { name: "Settings" }).click();
    seen.settings = await violations(page);
    await page.keyboard.press("Escape");

    // The tutorial's Skip is a button by name, pressed from the keyboard.
    const skip = page.getByRole("button", { name: "Skip" });
    await skip.focus();
    await page.keyboard.press("Enter");
    await ui(page, "/Ui/Tutorial").waitFor({ state: "hidden" });

    // The game's windows the HUD opens, each checked and closed with Escape.
    for (const [opener, window] of [
      ["/Ui/Hud/BusinessButton", "/Ui/Windows/Business"],
      ["/Ui/Hud/FreeMoneyButton", "/Ui/Windows/FreeMoney"],
      ["/Ui/Hud/ShopButton", "/Ui/Windows/Packs"],
      ["/Ui/OpenStats", "/Ui/Windows/Stats"],
    ]) {
      await ui(page, opener).click();
      await ui(page, window).waitFor({ state: "visible" });
      seen[window] = await violations(page);
      await screenshot(page, `access-${window.split("/").pop()}`);
      await page.keyboard.press("Escape");
      await ui(page, window).waitFor({ state: "hidden" });
    }
    for (const [where, found] of Object.entries(seen)) assert.deepEqual(found, [], `${where}: ${JSON.stringify(found, null, 1)}`);

    // The money is announced when it changes.
    assert.equal(await page.locator("#announcer").getAttribute("aria-live"), "polite");
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await game.stop();
    game.cleanup();
  }
});
