// The standalone game (make site): the game compiled to WebAssembly runs in
// the page's worker, served here by `dulcora play --site` as any static
// server would serve it, on a phone-sized touch screen.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { browser, dulcoraBinary, pageErrors, root, screenshot, startGame, ui, useBrowser } from "./harness.mjs";

const SITE = join(root, "build", "site");
const MONEY = "/Ui/Hud/Money";
const MACHINE = "/Factory/Line0/Machine";
const LINE_STORAGE_COUNT = "/Factory/Line0/Storage/Count";
const TRUCK = "/Factory/Line0/Truck";
const SELL = "/Shop/Line0/Sell";
const TUTORIAL_TEXT = "/Ui/Tutorial/Text";
const UPGRADE_SELLER = "/Shop/Line0/UpgradeSeller";
const SELLER_WINDOW = "/Ui/Windows/Seller";
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

if (!existsSync(join(SITE, "sw.js"))) throw new Error(`no standalone site in ${SITE}: run make site`);

let game;
const work = mkdtempSync(join(tmpdir(), "dulcora-site-"));
useBrowser();
before(async () => {
  game = await startGame({ args: ["--site"] });
});
after(async () => {
  if (game) {
    await game.stop();
    game.cleanup();
  }
  rmSync(work, { recursive: true, force: true });
});

const textOf = (page, path) => page.evaluate((p) => window.dulcora.textOf(p), path);
const waitForText = (page, path, pattern, timeout = 30000) =>
  page.waitForFunction(([p, s]) => new RegExp(s, "i").test(window.dulcora.textOf(p) ?? ""), [path, pattern.source], { timeout });

// The game's first scene in this page, from its own worker.
async function waitForGame(page) {
  await page.waitForFunction(() => window.dulcora && window.dulcora.connected && window.dulcora.frame > 0, null, { timeout: 30000 });
}

async function openPhone(context) {
  const page = await context.newPage();
  const errors = pageErrors(page);
  await page.goto(game.url);
  await waitForGame(page);
  return { page, errors };
}

// A finger on the object once the camera has settled over it and nothing
// covers it.
async function tapObject(page, path) {
  await page.waitForFunction(
    (p) => {
      const q = window.dulcora.screenPointOf(p);
      if (!q || q.x <= 0 || q.y <= 0 || q.x >= innerWidth || q.y >= innerHeight) return false;
      const hit = window.dulcora.pickAt(q.x, q.y);
      return hit && (hit.path === p || hit.path.startsWith(`${p}/`));
    },
    path,
    { timeout: 30000 },
  );
  await page.waitForTimeout(1500);
  const point = await page.evaluate((p) => window.dulcora.screenPointOf(p), path);
  await page.touchscreen.tap(point.x, point.y);
}

// Taps until the game shows that it took the tap (a person taps again when
// nothing happened), at most a few times.
async function tapUntil(page, path, taken, arg) {
  for (let attempt = 0; attempt < 4; attempt++) {
    await tapObject(page, path);
    try {
      await page.waitForFunction(taken, arg, { timeout: 4000 });
      return;
    } catch {
      // not taken yet
    }
  }
  throw new Error(`tapping ${path} did nothing`);
}

// The native game's view of a save file.
function nativeScript(save, lines) {
  const out = execFileSync(dulcoraBinary(), ["script", "--save", save, "--clock", "2026-12-23T10:00:00", "-"], {
    cwd: root,
    input: lines.join("\n") + "\n",
    encoding: "utf8",
  });
  return out.trim().split("\n").map((l) => JSON.parse(l));
}

describe("the standalone game on a phone", () => {
  let context;
  let session;
  before(async () => {
    context = await browser.newContext(PHONE);
    session = await openPhone(context);
  });
  after(async () => {
    await context?.close();
  });

  test("the first tutorial steps play in the page's worker", async () => {
    const { page } = session;
    await ui(page, MONEY).filter({ hasText: /^0$/ }).waitFor();
    await screenshot(page, "site-start");
    await ui(page, "/Ui/Tutorial/Next").tap();
    await waitForText(page, TUTORIAL_TEXT, /machine/);
    await tapUntil(page, MACHINE, (p) => Number(window.dulcora.textOf(p)) > 0, LINE_STORAGE_COUNT);
    await waitForText(page, TUTORIAL_TEXT, /truck/);
    await tapUntil(page, TRUCK, (p) => Number(window.dulcora.textOf(p)) > 0, `${TRUCK}/Load`);
    await waitForText(page, TUTORIAL_TEXT, /sell/);
    await tapUntil(page, SELL, (p) => Number(window.dulcora.textOf(p)) > 0, MONEY);
    await screenshot(page, "site-sold");
    assert.deepEqual(session.errors, []);
  });

  test("a page killed without pagehide right after a purchase keeps the purchase", async () => {
    let { page } = session;
    await waitForText(page, TUTORIAL_TEXT, /upgrade window/);
    await tapObject(page, UPGRADE_SELLER);
    const before = await textOf(page, MONEY);
    await ui(page, `${SELLER_WINDOW}/Buy`).tap();
    await ui(page, `${SELLER_WINDOW}/Level`).filter({ hasText: "Level 2" }).waitFor();
    const money = await textOf(page, MONEY);
    assert.notEqual(money, before, "the upgrade was paid for");
    await page.waitForTimeout(300);
    // A renderer crash: no pagehide, no quit, the worker gone with the page.
    const cdp = await context.newCDPSession(page);
    const crashed = page.waitForEvent("crash");
    cdp.send("Page.crash").catch(() => undefined); // answers only when the session closes
    await crashed;
    await page.close();
    session = await openPhone(context);
    page = session.page;
    // The money after the purchase, not before it: the purchase was kept.
    await ui(page, MONEY).filter({ hasText: new RegExp(`^${money}$`) }).waitFor();
    await screenshot(page, "site-after-crash");
    assert.deepEqual(session.errors, []);
  });

  test("a reload finds the progress in the browser's save", async () => {
    const { page } = session;
    const money = await textOf(page, MONEY);
    await page.reload();
    await waitForGame(page);
    await ui(page, MONEY).filter({ hasText: new RegExp(`^${money}$`) }).waitFor();
    assert.deepEqual(session.errors, []);
  });

  test("offline, a reload starts the game from the service worker", async () => {
    const { page } = session;
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
    const money = await textOf(page, MONEY);
    await context.setOffline(true);
    try {
      await page.reload();
      await waitForGame(page);
      await ui(page, MONEY).filter({ hasText: new RegExp(`^${money}$`) }).waitFor();
      await screenshot(page, "site-offline");
    } finally {
      await context.setOffline(false);
    }
  });

  test("the exported save opens in the native game with the same money", async () => {
    const { page } = session;
    const money = await textOf(page, MONEY);
    const download = page.waitForEvent("download");
    await page.locator('[data-action="export-save"]').tap();
    const file = join(work, "exported.db");
    await (await download).saveAs(file);
    assert.equal(readFileSync(file).subarray(0, 15).toString(), "SQLite format 3");
    const [text] = nativeScript(file, ["start", `text ${MONEY}`]);
    assert.equal(text.value, money);
  });

  test("a native save imports; a file that is no save is refused and the save kept", async () => {
    const { page } = session;
    const money = await textOf(page, MONEY);
    const chooser = async (file) => {
      const picked = page.waitForEvent("filechooser");
      await page.locator('[data-action="import-save"]').tap();
      await (await picked).setFiles(file);
    };

    await chooser(join(root, "host", "tests", "scripts", "not-a-save.bin"));
    await page.locator(".save-note").filter({ hasText: /not taken/ }).waitFor();
    assert.equal(await textOf(page, MONEY), money);

    const native = join(work, "native.db");
    const [shown] = nativeScript(native, ["start", "call /Systems/Wallet Wallet.SetMoney 4321", "frames 2", `text ${MONEY}`, "quit"]).slice(-1);
    await chooser(native);
    await ui(page, MONEY).filter({ hasText: new RegExp(`^${shown.value.replace(".", "\\.")}$`) }).waitFor({ timeout: 30000 });
    await page.reload();
    await waitForGame(page);
    await ui(page, MONEY).filter({ hasText: new RegExp(`^${shown.value.replace(".", "\\.")}$`) }).waitFor();
    assert.deepEqual(session.errors, []);
  });
});
