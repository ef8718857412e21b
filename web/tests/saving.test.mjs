// A disk that fills up while a player plays: the page says progress is not
// being saved, the game plays on, and once there is room again everything
// reaches the save. Played on a small filesystem of its own, which only root
// can make; elsewhere the test is skipped (the server's part is tested in
// the C++ suite with a simulated full disk).
import { test, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, openSync, writeSync, closeSync, rmSync, rmdirSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { browser, exampleBinary, openPage, root, screenshot, startGame, tapObject, ui, useBrowser } from "./harness.mjs";

const scene = "scene/example/example.json";
let mount;

// A 512 KiB tmpfs, or nothing where it cannot be made.
function smallDisk() {
  if (process.getuid?.() !== 0) return null;
  const dir = mkdtempSync(join(tmpdir(), "dulcora-disk-"));
  try {
    execFileSync("mount", ["-t", "tmpfs", "-o", "size=512k", "tmpfs", dir], { stdio: "ignore" });
    return dir;
  } catch {
    rmdirSync(dir);
    return null;
  }
}

// Writes until the disk has no room left.
function fill(file) {
  const fd = openSync(file, "w");
  const block = Buffer.alloc(4096);
  try {
    for (;;) writeSync(fd, block);
  } catch {
    // full
  } finally {
    closeSync(fd);
  }
}

before(() => {
  mount = smallDisk();
});
useBrowser(() => mount);
after(() => {
  if (mount) {
    execFileSync("umount", [mount]);
    rmdirSync(mount);
  }
});

test("a full disk is shown in the page and loses nothing", async (t) => {
  if (!mount) return t.skip("needs root to make a small filesystem");
  const save = join(mount, "save.db");
  const game = await startGame({ scene, save, bin: exampleBinary() });
  const label = (page) => ui(page, "/Ui/CounterLabel");
  try {
    const { page, context, errors } = await openPage(browser, game.url);
    await tapObject(page, "/Counter");
    await label(page).filter({ hasText: "Taps: 1" }).waitFor();

    fill(join(mount, "filler"));
    await ui(page, "/Ui/AddFive").click();
    await label(page).filter({ hasText: "Taps: 6" }).waitFor();
    const warning = page.locator("#saving");
    await warning.waitFor({ state: "visible" });
    assert.equal(await warning.innerText(), "progress is not being saved: the disk is full");
    await screenshot(page, "saving-disk-full");
    // The game goes on from memory.
    await ui(page, "/Ui/AddFive").click();
    await label(page).filter({ hasText: "Taps: 11" }).waitFor();

    rmSync(join(mount, "filler"));
    await warning.waitFor({ state: "hidden" });
    await screenshot(page, "saving-again");
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    const { code, output } = await game.stop();
    assert.equal(code, 0, output);
    assert.match(output, /progress is not being saved: the disk is full/);
    assert.match(output, /saving works again/);
  }
  const saved = execFileSync(exampleBinary(), ["script", "--scene", scene, "--save", save, "-"], {
    cwd: root,
    input: "store get taps\n",
    encoding: "utf8",
  });
  assert.equal(JSON.parse(saved).value.value, 11);
});
