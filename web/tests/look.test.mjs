// How the game looks. A still showroom of every modelled object is compared
// with its reviewed picture; the game's screens as a player meets them are
// saved to build/web-artifacts for review.
//
// After a change to the look that is meant, update the reviewed pictures
// with DULCORA_UPDATE_REFERENCES=1 npm test, look at them, and commit them.
import { test } from "node:test";
import assert from "node:assert/strict";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import pixelmatch from "pixelmatch";
import { PNG } from "pngjs";
import {
  artifacts,
  browser,
  hasScene,
  lateGameCommands,
  makeSave,
  screenshot,
  startGame,
  tapObject,
  ui,
  useBrowser,
  waitForScene,
} from "./harness.mjs";

const here = dirname(fileURLToPath(import.meta.url));
const references = join(here, "reference");
const SHOWROOM = "web/tests/fixtures/showroom.json";
// A pixel differs when its colour is further than this (pixelmatch's 0..1);
// a picture differs when more than this share of its pixels do.
const PIXEL_THRESHOLD = 0.12;
const TOLERANCE = 0.005;

useBrowser();

async function open(url, viewport, deviceScaleFactor) {
  const context = await browser.newContext({ viewport, deviceScaleFactor });
  // The reminder offer is answered, so it does not cover the pictures.
  await context.addInitScript(() => localStorage.setItem("dulcora.reminderOffer", "dismissed"));
  const page = await context.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
  await page.goto(url);
  await waitForScene(page);
  return { page, context, errors };
}

// Two frames drawn after everything settled.
const settled = (page) =>
  page.evaluate(
    () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => done()))),
  );

// The share of pixels that differ between a picture and its reviewed one.
function difference(actualFile, referenceFile, diffFile) {
  const a = PNG.sync.read(readFileSync(actualFile));
  const b = PNG.sync.read(readFileSync(referenceFile));
  if (a.width !== b.width || a.height !== b.height) return 1;
  const diff = new PNG({ width: a.width, height: a.height });
  const n = pixelmatch(a.data, b.data, diff.data, a.width, a.height, { threshold: PIXEL_THRESHOLD });
  writeFileSync(diffFile, PNG.sync.write(diff));
  return n / (a.width * a.height);
}

test("the showroom of the game's models looks as reviewed, on a phone and on a desktop", async () => {
  const game = await startGame({ scene: SHOWROOM });
  try {
    for (const [name, viewport] of [
      ["showroom-phone", { width: 390, height: 844 }],
      ["showroom-desktop", { width: 1280, height: 800 }],
    ]) {
      const { page, context, errors } = await open(game.url, viewport, 1);
      // The game's font, then the signs redrawn in it; the clock held still.
      await page.evaluate(() => document.fonts.ready);
      await page.waitForFunction(() => document.fonts.check('800 64px "Nunito Variable"'));
      await page.evaluate(() => window.dulcora.hold(1));
      await page.waitForTimeout(300);
      await settled(page);
      const file = await screenshot(page, name);
      const reference = join(references, `${name}.png`);
      if (process.env.DULCORA_UPDATE_REFERENCES === "1") {
        mkdirSync(references, { recursive: true });
        writeFileSync(reference, readFileSync(file));
      }
      assert.ok(existsSync(reference), `no reviewed picture ${reference}: make one with DULCORA_UPDATE_REFERENCES=1`);
      const share = difference(file, reference, join(artifacts, `${name}-diff.png`));
      assert.ok(share <= TOLERANCE, `${name} differs from its reviewed picture in ${(share * 100).toFixed(2)}% of its pixels`);
      const calls = await page.evaluate(() => window.dulcora.stats().calls);
      assert.ok(calls <= 100, `${name} takes ${calls} draw calls`);
      assert.deepEqual(errors, []);
      await context.close();
    }
  } finally {
    await game.stop();
    game.cleanup();
  }
});

// True once the object is drawn inside the page.
const onScreen = (page, path) =>
  page.evaluate((p) => {
    const q = window.dulcora.screenPointOf(p);
    return !!q && q.x > 20 && q.y > 120 && q.x < window.innerWidth - 20 && q.y < window.innerHeight - 200;
  }, path);

// Drags the world sideways until the object is on screen.
async function panTo(page, path, direction = 1) {
  const { width, height } = page.viewportSize();
  for (let k = 0; k < 12 && !(await onScreen(page, path)); ++k) {
    const from = { x: width * (direction > 0 ? 0.8 : 0.2), y: height * 0.45 };
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    for (let s = 1; s <= 12; ++s) {
      await page.mouse.move(from.x - direction * width * 0.05 * s, from.y);
      await page.waitForTimeout(25);
    }
    await page.mouse.up();
    await page.waitForTimeout(600);
  }
  assert.ok(await onScreen(page, path), `${path} did not come on screen`);
}

// Taps an object in the world once the camera has come to rest and the
// object is what a tap there lands on.
async function tapWhenStill(page, path) {
  let last;
  for (let k = 0; k < 40; ++k) {
    const point = await page.evaluate((p) => window.dulcora.screenPointOf(p), path);
    if (point && last && Math.hypot(point.x - last.x, point.y - last.y) < 1.5) {
      const hit = await page.evaluate(([x, y]) => window.dulcora.pickAt(x, y), [point.x, point.y]);
      if (hit?.path === path) return page.mouse.click(point.x, point.y);
    }
    last = point;
    await page.waitForTimeout(250);
  }
  await tapObject(page, path);
}

// Opens a window, pictures it and closes it again.
async function pictureWindow(page, window, open, name) {
  await open();
  await ui(page, window).waitFor({ state: "visible" });
  await page.waitForTimeout(500);
  await screenshot(page, name);
  await ui(page, `${window}/Close`).click();
  await ui(page, window).waitFor({ state: "hidden" });
}

test("the game's screens as a player meets them", { skip: !hasScene && "no game scene yet" }, async () => {
  const phone = { width: 390, height: 844 };
  const fresh = await startGame();
  try {
    const { page, context, errors } = await open(fresh.url, phone, 3);
    await ui(page, "/Ui/Tutorial").waitFor({ state: "visible" });
    await page.waitForTimeout(1500);
    await screenshot(page, "look-tutorial-start");
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await fresh.stop();
    fresh.cleanup();
  }

  const dir = mkdtempSync(join(tmpdir(), "dulcora-look-"));
  const commands = lateGameCommands();
  // Experience enough for the next level, so the level-up can be seen.
  commands.push("store set _currLevelExp string 999999999999");
  const save = makeSave(join(dir, "save.db"), commands);
  const game = await startGame({ save });
  try {
    const { page, context, errors } = await open(game.url, phone, 3);
    await page.waitForTimeout(2000);
    const daily = ui(page, "/Ui/Windows/Daily");
    if (await daily.isVisible()) await pictureWindow(page, "/Ui/Windows/Daily", async () => undefined, "look-window-daily");
    await page.waitForTimeout(2000);
    await screenshot(page, "look-factory-line");

    await pictureWindow(page, "/Ui/Windows/Factory", () => tapWhenStill(page, "/Factory/Line0/UpgradeMachine"), "look-window-factory");
    await pictureWindow(page, "/Ui/Windows/Stats", () => ui(page, "/Ui/OpenStats").click(), "look-window-stats");
    await pictureWindow(page, "/Ui/Windows/Business", () => ui(page, "/Ui/Hud/BusinessButton").click(), "look-window-business");
    await pictureWindow(page, "/Ui/Windows/FreeMoney", () => ui(page, "/Ui/Hud/FreeMoneyButton").click(), "look-window-free-money");
    await pictureWindow(page, "/Ui/Windows/Packs", () => ui(page, "/Ui/Hud/ShopButton").click(), "look-window-packs");

    await panTo(page, "/Shop/Line0/Counter");
    await page.waitForTimeout(2500);
    await screenshot(page, "look-shop");

    const levelUp = ui(page, "/Ui/Hud/LevelUp");
    await levelUp.waitFor({ state: "visible" });
    await levelUp.click();
    await page.waitForTimeout(700);
    await screenshot(page, "look-level-up");

    // The switch sits in the settings.
    await page.getByRole("button", { name: "Settings" }).click();
    await page.locator('.language-switch button[data-language="ru"]').click();
    await waitForScene(page);
    await page.waitForFunction(() => /[А-Яа-я]/.test(document.body.innerText));
    await page.keyboard.press("Escape");
    await page.waitForTimeout(1500);
    await screenshot(page, "look-russian");
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await game.stop();
    game.cleanup();
    rmSync(dir, { recursive: true, force: true });
  }
});
