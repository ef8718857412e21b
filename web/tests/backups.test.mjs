// Backups through the page: a damaged save is offered its backups, one is
// restored (the damaged file kept aside), and the save downloads from the
// settings.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { browser, dulcoraBinary, hasScene, screenshot, startGame, useBrowser, waitForScene } from "./harness.mjs";

const MONEY = "/Ui/Hud/Money";

useBrowser(hasScene);

test("backups: a damaged save is restored from a backup through the page, and the save exports", { skip: !hasScene && "no game scene yet" }, async () => {
  const dir = mkdtempSync(join(tmpdir(), "dulcora-backups-"));
  const save = join(dir, "save.db");
  try {
    execFileSync(dulcoraBinary(), ["script", "--save", save, "-"], { input: "store set _money string 4321\nstart\nquit\n" });
    // A start of the game makes the first backup.
    const first = await startGame({ save });
    await first.stop();
    assert.equal(readdirSync(`${save}.backups`).length, 1);

    const damaged = Buffer.concat([Buffer.from("SQLite format 3\0"), Buffer.alloc(4080, 7)]);
    writeFileSync(save, damaged);
    rmSync(`${save}-wal`, { force: true });
    rmSync(`${save}-shm`, { force: true });

    const game = await startGame({ save });
    try {
      const context = await browser.newContext({ viewport: { width: 432, height: 768 }, acceptDownloads: true });
      const page = await context.newPage();
      const errors = [];
      page.on("pageerror", (e) => errors.push(String(e)));
      await page.goto(game.url);
      const offer = page.getByRole("dialog", { name: "The save does not open" });
      await offer.waitFor();
      await screenshot(page, "backups-recovery");
      assert.match(await offer.innerText(), /\d{4}-\d\d-\d\d \d\d:\d\d:\d\d · \$4321/);

      await offer.getByRole("button", { name: /^Restore / }).click();
      const ask = page.getByRole("alertdialog", { name: "Restore this backup?" });
      await ask.getByRole("button", { name: "Restore" }).click();
      // The game starts on the backup and the page loads again.
      await waitForScene(page).catch((e) => {
        throw new Error(`${e}\n${game.output()}\n${errors.join("\n")}`);
      });
      await page.waitForFunction((p) => window.dulcora.textOf(p) === "4.3K", MONEY);
      const aside = readdirSync(dir).filter((f) => f.startsWith("save.db.damaged-"));
      assert.equal(aside.length, 1);
      assert.deepEqual(readFileSync(join(dir, aside[0])), damaged);

      // Export from the settings: a download that is the save.
      await page.getByRole("button", { name: "Settings" }).click();
      const downloading = page.waitForEvent("download");
      await page.getByRole("button", { name: "Export the save" }).click();
      const file = join(dir, "exported.db");
      await (await downloading).saveAs(file);
      assert.equal(readFileSync(file).subarray(0, 15).toString(), "SQLite format 3");
      const dump = execFileSync(dulcoraBinary(), ["script", "--save", file, "-"], { input: "store get _money\n" }).toString();
      assert.match(dump, /"value":"4321"/);
      assert.deepEqual(errors, []);
      await context.close();
    } finally {
      await game.stop();
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
