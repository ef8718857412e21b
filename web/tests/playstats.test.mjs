// The statistics window's second tab: the host's record of real play, its
// chart, what limits income and the totals, laid over the game's window.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { browser, dulcoraBinary, hasScene, localIso, openPage, screenshot, startGame, ui, useBrowser } from "./harness.mjs";

const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

useBrowser(hasScene);

// Line 0 and checkout 0 work by themselves, closed just now: the game earns
// from sales alone while the test watches.
function managedSave(dir) {
  const save = join(dir, "save.db");
  const script = ["store set TutorialDone int 1", "store set _sellingManager0 int 1", "store set _lineAutomatic0 int 1", "store set _carAutomatic0 int 1", "store set mainStorage0 int 6", "start", "quit", ""].join("\n");
  execFileSync(dulcoraBinary(), ["script", "--save", save, "--clock", localIso(new Date()), "-"], { input: script });
  return save;
}

test("statistics: the second tab shows what play really earned", { skip: !hasScene && "no game scene yet" }, async () => {
  const dir = mkdtempSync(join(tmpdir(), "dulcora-play-"));
  const game = await startGame({ save: managedSave(dir) });
  try {
    const { page, context, errors } = await openPage(browser, game.url, undefined, axeSource);
    const daily = ui(page, "/Ui/Windows/Daily/Close");
    await daily.waitFor({ state: "visible", timeout: 15000 });
    await daily.click();
    await daily.waitFor({ state: "hidden" });
    const stats = ui(page, "/Ui/Windows/Stats");
    await ui(page, "/Ui/OpenStats").click();
    await stats.waitFor({ state: "visible" });
    const figures = page.getByRole("tab", { name: "Figures" });
    const play = page.getByRole("tab", { name: "Your play" });
    assert.equal(await figures.getAttribute("aria-selected"), "true");
    const panel = page.locator("#stats-play");
    assert.equal(await panel.isVisible(), false);

    await play.click();
    await panel.waitFor({ state: "visible" });
    // The record comes every two seconds; the managers' first sales come in a while.
    await page.waitForFunction(() => document.querySelector("#stats-play dd.stats-served")?.textContent !== "0", undefined, { timeout: 45000 });
    const text = await panel.innerText();
    assert.match(text, /Earned a minute, last hour/);
    assert.match(text, /Income is limited now by: (production|trucks|main storage|checkouts)/);
    assert.match(text, /Customers served\s+[1-9]/);
    assert.match(text, /Play time\s+\d+ min/);
    assert.equal(await panel.locator("dd.stats-offline").innerText(), "0", "nothing came offline");
    // The managers' sales, and the daily bonus the Close collected (when the day pays one) as a reward.
    // (Read at one moment: the record that comes meanwhile redraws them.)
    const money = await panel.evaluate((p) => Object.fromEntries(["sales", "rewards", "earned"].map((k) => [k, Number(p.querySelector(`dd.stats-${k}`).textContent)])));
    assert.ok(money.sales > 0);
    assert.equal(money.earned, money.sales + money.rewards);
    assert.ok((await panel.locator(".stats-chart rect.bar-sales").count()) >= 1, "the chart has a sales bar");
    // The game's Close stays reachable below the panel.
    const close = ui(page, "/Ui/Windows/Stats/Close");
    const box = await close.boundingBox();
    const top = await page.evaluate(([x, y]) => document.elementFromPoint(x, y)?.closest("[data-path]")?.dataset.path, [box.x + box.width / 2, box.y + box.height / 2]);
    assert.equal(top, "/Ui/Windows/Stats/Close");
    await screenshot(page, "stats-play");

    const found = await page.evaluate(async () => {
      const r = await window.axe.run(document, { runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21aa"] } });
      return r.violations.filter((v) => v.impact === "serious" || v.impact === "critical").map((v) => `${v.id}: ${v.nodes[0]?.target}`);
    });
    assert.deepEqual(found, []);

    // The arrow keys move between the tabs; Escape closes the window and the tabs with it.
    await play.focus();
    await page.keyboard.press("ArrowLeft");
    assert.equal(await figures.getAttribute("aria-selected"), "true");
    await panel.waitFor({ state: "hidden" });
    await page.keyboard.press("Escape");
    await stats.waitFor({ state: "hidden" });
    await page.locator(".stats-tabs").waitFor({ state: "hidden" });
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await game.stop();
    game.cleanup();
  }
});
