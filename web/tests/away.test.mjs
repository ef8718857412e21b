// "While you were away": the report beside the game's offline window, and
// the question before closing it forfeits the amount.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { browser, dulcoraBinary, hasScene, localIso, openPage, screenshot, startGame, ui, useBrowser } from "./harness.mjs";


useBrowser(hasScene);

// A save whose checkout 0 and factory line 0 have their managers (checkout 1
// is open without one), last closed `minutes` ago.
function awaySave(dir, minutes) {
  const save = join(dir, "save.db");
  const closed = localIso(new Date(Date.now() - minutes * 60 * 1000));
  const script = ["store set TutorialDone int 1", "store set _sellingManager0 int 1", "store set _lineAutomatic0 int 1",
    "store set expandShopLevel int 1", "store set shopLinePreferens1 int 1", "start", "quit", ""].join("\n");
  execFileSync(dulcoraBinary(), ["script", "--save", save, "--clock", closed, "-"], { input: script });
  return save;
}

const cases = [
  { minutes: 90, away: /Away for 1 h 3\d min/, paid: /Paid for 1 h 3\d min/ },
  { minutes: 600, away: /Away for 10 h 0 min/, paid: /3-hour limit was reached/ },
];

for (const c of cases) {
  test(`away for ${c.minutes} minutes: the report, and closing asks first`, { skip: !hasScene && "no game scene yet" }, async () => {
    const dir = mkdtempSync(join(tmpdir(), "dulcora-away-"));
    const game = await startGame({ save: awaySave(dir, c.minutes) });
    try {
      const { page, context, errors } = await openPage(browser, game.url);
      // A day without a daily bonus: its window comes first.
      const daily = ui(page, "/Ui/Windows/Daily/Close");
      await daily.waitFor({ state: "visible", timeout: 15000 });
      await daily.click();
      const offerButton = ui(page, "/Ui/OfflineButton");
      await offerButton.waitFor({ state: "visible", timeout: 15000 });
      await offerButton.click();
      const report = page.locator(".away-report");
      await report.waitFor({ state: "visible" });
      await screenshot(page, `away-${c.minutes}`);
      const text = await report.innerText();
      assert.match(text, c.away);
      assert.match(text, c.paid);
      const amount = await page.evaluate(() => window.dulcora.textOf("/Ui/Windows/Offline/Amount"));
      assert.ok(amount, "the game's window shows an amount");
      assert.equal(await report.locator(".away-total").innerText(), amount);
      assert.match(text, /Checkout 1/);
      // Every checkout's row has its amount; one without a manager earned nothing.
      const rows = await report.locator("dt").evaluateAll((dts) => dts.map((dt) => [dt.textContent, dt.nextElementSibling?.textContent ?? ""]));
      assert.deepEqual(rows.find(([name]) => name === "Checkout 2"), ["Checkout 2", "0"]);
      assert.deepEqual(rows.filter(([, value]) => value === ""), []);

      // Another notation starts the game again, which would lose the amount: asked first.
      await page.getByRole("button", { name: "Settings" }).click();
      await page.getByRole("radio", { name: /Scientific/ }).click();
      const restart = page.getByRole("alertdialog", { name: "Start the game again without collecting?" });
      await restart.getByRole("button", { name: "Keep it" }).click();
      await page.keyboard.press("Escape");
      assert.equal(await page.evaluate(() => window.dulcora.run), 1);

      // Closing asks; keeping it leaves the window as it was.
      const close = ui(page, "/Ui/Windows/Offline/Close");
      await close.click();
      const ask = page.getByRole("alertdialog", { name: "Close without collecting?" });
      await ask.waitFor();
      assert.match(await ask.innerText(), new RegExp(`${amount.replace(".", "\\.")} earned`));
      await ask.getByRole("button", { name: "Keep it" }).click();
      await ask.waitFor({ state: "detached" });
      assert.equal(await ui(page, "/Ui/Windows/Offline").isVisible(), true);
      // Going ahead closes the window for good.
      await close.click();
      await ask.getByRole("button", { name: "Lose it" }).click();
      await ui(page, "/Ui/Windows/Offline").waitFor({ state: "hidden" });
      await report.waitFor({ state: "hidden" });
      assert.deepEqual(errors, []);
      await context.close();
    } finally {
      await game.stop();
      rmSync(dir, { recursive: true, force: true });
    }
  });
}
