// Backups through the page: a damaged save is offered its backups, one is
// restored (the damaged file kept aside), the save downloads from the
// settings, and a save file comes in from them.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { browser, dulcoraBinary, hasScene, openPage, root, screenshot, startGame, useBrowser, waitForScene } from "./harness.mjs";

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

test("import: a native save comes in through the page; a file that is no save is refused and the game goes on", { skip: !hasScene && "no game scene yet" }, async () => {
  const dir = mkdtempSync(join(tmpdir(), "dulcora-import-"));
  const save = join(dir, "save.db");
  const native = join(dir, "native.db");
  try {
    execFileSync(dulcoraBinary(), ["script", "--save", save, "-"], { input: "store set _money string 4321\nstart\nquit\n" });
    execFileSync(dulcoraBinary(), ["script", "--save", native, "-"], { input: "store set _money string 250000\nstart\nquit\n" });
    const game = await startGame({ save });
    try {
      const { page, context, errors } = await openPage(browser, game.url);
      await page.waitForFunction((p) => window.dulcora.textOf(p) === "4.3K", MONEY);
      const bringIn = async (file) => {
        await page.getByRole("button", { name: "Settings" }).click();
        const picked = page.waitForEvent("filechooser");
        await page.getByRole("button", { name: "Import a save" }).click();
        await (await picked).setFiles(file);
        // Asked first: importing replaces the save played.
        const ask = page.getByRole("alertdialog", { name: "Play on this save?" });
        await ask.waitFor();
        await ask.getByRole("button", { name: "Import" }).click();
      };

      await bringIn(join(root, "host", "tests", "scripts", "not-a-save.bin"));
      const note = page.getByRole("status").filter({ hasText: /That save was not taken: .*not a save/ });
      await note.waitFor();
      await screenshot(page, "import-refused");
      // The game goes on on its own save.
      const frame = await page.evaluate(() => window.dulcora.frame);
      await page.waitForFunction((f) => window.dulcora.frame > f + 10, frame);
      assert.equal(await page.evaluate((p) => window.dulcora.textOf(p), MONEY), "4.3K");
      await page.keyboard.press("Escape");

      const reloaded = page.waitForEvent("load");
      await bringIn(native);
      await reloaded;
      await waitForScene(page).catch((e) => {
        throw new Error(`${e}\n${game.output()}`);
      });
      await page.waitForFunction((p) => window.dulcora.textOf(p) === "250K", MONEY);
      await screenshot(page, "import-taken");
      // The save it replaced is among the backups.
      const held = readdirSync(`${save}.backups`).map((f) =>
        execFileSync(dulcoraBinary(), ["script", "--save", join(`${save}.backups`, f), "-"], { input: "store get _money\n" }).toString(),
      );
      assert.ok(held.some((d) => /"value":"4321"/.test(d)), held.join("\n"));
      assert.deepEqual(errors, []);
      await context.close();
    } finally {
      await game.stop();
    }
  } finally {
    rmSync(dir, { recursive: true, force: true });
  }
});
