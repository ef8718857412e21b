// How the game looks. A still showroom of every modelled object is compared
// with its reviewed picture; the game's screens as a player meets them are
// saved to build/web-artifacts for review.
//
// After a change to the look that is meant, update the reviewed pictures
// with DULCORA_UPDATE_REFERENCES=1 npm test, look at them, and commit them.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdirSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import pixelmatch from "pixelmatch";
import { PNG } from "pngjs";
import {
  artifacts,
  browser,
  drawLightly,
  dulcoraBinary,
  hasScene,
  lateGameCommands,
  localIso,
  makeSave,
  panTo,
  screenshot,
  startGame,
  tapWhenStill,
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

async function open(url, viewport, deviceScaleFactor, light = true) {
  const context = await browser.newContext({ viewport, deviceScaleFactor });
  // The reminder offer is answered, so it does not cover the pictures.
  await context.addInitScript(() => localStorage.setItem("dulcora.reminderOffer", "dismissed"));
  const page = await context.newPage();
  // Software rendering of a full phone screen on a busy machine can take a
  // while a picture.
  page.setDefaultTimeout(90000);
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
  await page.goto(url);
  await waitForScene(page);
  if (light) await drawLightly(page);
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
      const { page, context, errors } = await open(game.url, viewport, 1, false);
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
  // At device scale 2: a phone's 3 draws more than twice the pixels, and
  // with software rendering on a small machine that alone took minutes.
  const phone = { width: 390, height: 844 };
  const fresh = await startGame();
  try {
    const { page, context, errors } = await open(fresh.url, phone, 2);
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
    const { page, context, errors } = await open(game.url, phone, 2);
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

// What a widget shows: its text, the price on it, why it is greyed (and the
// amount it names, with its coin), whether a press goes to the game.
const shows = (page, path) =>
  ui(page, path).evaluate((e) => ({
    text: e.querySelector(".ui-text")?.innerText.replace(/\s+/g, " ").trim() ?? "",
    price: e.querySelector(".ui-price")?.innerText.trim() ?? null,
    reason: e.dataset.reason ?? null,
    missing: e.querySelector(".ui-reason .ui-amount")?.textContent ?? null,
    pressable: e.getAttribute("aria-disabled") !== "true",
    note: e.dataset.note ?? null,
  }));

// An amount as the game writes it in English letters ("9.5K").
const amount = (text) => {
  const m = /^(\d*\.?\d+)(K|M|B|T)?$/.exec(text);
  assert.ok(m, `"${text}" is no amount`);
  return Number(m[1]) * 1000 ** (["", "K", "M", "B", "T"].indexOf(m[2] ?? ""));
};

// A greyed control names what the money lacks: the price less the money the
// HUD shows, to the texts' own rounding.
async function assertShortBy(page, path, priceText) {
  const short = await shows(page, path);
  assert.match(short.reason ?? "", /^Need \S+ more$/);
  const money = amount((await shows(page, "/Ui/Hud/Money")).text);
  const missing = amount(short.missing);
  const price = amount(priceText);
  assert.ok(Math.abs(money + missing - price) <= 0.06 * price, `${money} + ${missing} is not ${price}`);
  return short;
}

test("each window as a player opens it mid-game, saying what its controls do", { skip: !hasScene && "no game scene yet" }, async () => {
  // Two lines and two checkouts, the first of each managed, the money for
  // the second checkout's manager but not the second line's; the game was
  // closed an hour and a half ago, so offline earnings wait.
  const dir = mkdtempSync(join(tmpdir(), "dulcora-look-"));
  const save = join(dir, "save.db");
  const set = (key, type, value) => `store set ${key} ${type} ${value}`;
  const script = [
    set("TutorialDone", "int", 1), set("Tutorial", "int", 1), set("Arrow_Pointer", "int", 1),
    set("_level", "int", 6), set("_money", "string", 9000), set("_openedFactoryLine1", "int", 1),
    set("_openedFactoryLineByIndex", "int", 1),
    set("expandShopLevel", "int", 1), set("shopLinePreferens1", "int", 1), set("_sellingManager0", "int", 1),
    set("_lineAutomatic0", "int", 1),
    set("storageLines0", "int", 6), set("mainStorage0", "int", 20), "start", "quit", "",
  ].join("\n");
  const closed = localIso(new Date(Date.now() - 90 * 60 * 1000));
  execFileSync(dulcoraBinary(), ["script", "--save", save, "--clock", closed, "-"], { input: script });
  const game = await startGame({ save });
  try {
    const { page, context, errors } = await open(game.url, { width: 390, height: 844 }, 2);
    await ui(page, "/Ui/Windows/Daily/Close").waitFor({ state: "visible", timeout: 15000 });
    await ui(page, "/Ui/Windows/Daily/Close").click();
    await ui(page, "/Ui/OfflineButton").waitFor({ state: "visible", timeout: 15000 });
    await ui(page, "/Ui/OfflineButton").click();
    await ui(page, "/Ui/Windows/Offline").waitFor({ state: "visible" });
    await page.waitForTimeout(500);
    await screenshot(page, "look-window-offline");
    await ui(page, "/Ui/Windows/Offline/Collect").click();
    await ui(page, "/Ui/Windows/Offline").waitFor({ state: "hidden" });

    // The bottom-left button says what it buys next.
    assert.match((await shows(page, "/Ui/Cheapest")).note ?? "", /^Next: ((Machine|Truck|Seller) \d|Main storage)$/);

    // The machine's cycle in seconds a cake, what the next quantity step
    // brings, and the price on the button that pays it.
    await tapWhenStill(page, "/Factory/Line0/UpgradeMachine");
    await ui(page, "/Ui/Windows/Factory").waitFor({ state: "visible" });
    await page.waitForTimeout(500);
    assert.match((await shows(page, "/Ui/Windows/Factory/Speed")).text, /^\d+\.\d\d s per cake$/);
    assert.match((await shows(page, "/Ui/Windows/Factory/Next")).text, /^\+\d+ from level \d+$/);
    const buy = await shows(page, "/Ui/Windows/Factory/Buy");
    assert.equal(buy.price, (await shows(page, "/Ui/Windows/Factory/Price")).text);
    assert.equal(buy.reason, null);
    await ui(page, "/Ui/Windows/Factory/Close").click();
    await ui(page, "/Ui/Windows/Factory").waitFor({ state: "hidden" });

    await pictureWindow(page, "/Ui/Windows/Truck", () => tapWhenStill(page, "/Factory/Line0/Truck/Upgrade"), "look-window-truck");

    // A manager the money does not cover: greyed, and says why.
    await panTo(page, "/Factory/Line1/Storage/HireButton");
    await tapWhenStill(page, "/Factory/Line1/Storage/HireButton");
    await ui(page, "/Ui/Windows/HireFactory").waitFor({ state: "visible" });
    await page.waitForTimeout(500);
    const hirePrice = (await shows(page, "/Ui/Windows/HireFactory/Price")).text;
    const short = await assertShortBy(page, "/Ui/Windows/HireFactory/Buy", hirePrice);
    assert.equal(short.price, hirePrice);
    await screenshot(page, "look-window-hire-factory");
    await ui(page, "/Ui/Windows/HireFactory/Close").click();
    await ui(page, "/Ui/Windows/HireFactory").waitFor({ state: "hidden" });

    await panTo(page, "/Logistics/MainStorage/Upgrade");
    await pictureWindow(page, "/Ui/Windows/MainStorage", () => tapWhenStill(page, "/Logistics/MainStorage/Upgrade"), "look-window-main-storage");

    // Hired, the checkout's manager shows as such where the price was.
    await panTo(page, "/Shop/Line1/HireManager");
    await tapWhenStill(page, "/Shop/Line1/HireManager");
    await ui(page, "/Ui/Windows/ShopManager").waitFor({ state: "visible" });
    await page.waitForTimeout(500);
    assert.equal((await shows(page, "/Ui/Windows/ShopManager/Buy")).reason, null);
    await screenshot(page, "look-window-shop-manager");
    await ui(page, "/Ui/Windows/ShopManager/Buy").click();
    await ui(page, "/Ui/Windows/ShopManager/Buy").waitFor({ state: "hidden" });
    await page.waitForTimeout(300);
    assert.equal((await shows(page, "/Ui/Windows/ShopManager/Price")).text, "Hired ✓");
    await screenshot(page, "look-window-shop-manager-hired");
    await ui(page, "/Ui/Windows/ShopManager/Close").click();
    await ui(page, "/Ui/Windows/ShopManager").waitFor({ state: "hidden" });

    // The expand sign stands low on the screen, at the shop's front.
    // Its window keeps the same picture whatever the money; the page greys
    // its Buy when the money shown is short for sure, and a press still
    // goes to the game, which decides.
    await panTo(page, "/Shop/ExpandButton", 1, 140);
    await pictureWindow(page, "/Ui/Windows/Expand", async () => {
      await tapWhenStill(page, "/Shop/ExpandButton");
      await ui(page, "/Ui/Windows/Expand").waitFor({ state: "visible" });
      const expand = await assertShortBy(page, "/Ui/Windows/Expand/Buy", (await shows(page, "/Ui/Windows/Expand/Price")).text);
      assert.ok(expand.pressable);
    }, "look-window-expand");
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await game.stop();
    rmSync(dir, { recursive: true, force: true });
  }
});

test("the interface keeps clear of a phone's notch and home bar", { skip: !hasScene && "no game scene yet" }, async () => {
  const game = await startGame();
  try {
    const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 1 });
    await context.addInitScript(() => localStorage.setItem("dulcora.reminderOffer", "dismissed"));
    const page = await context.newPage();
    page.setDefaultTimeout(90000);
    const inset = { top: 47, bottom: 34, left: 12, right: 12 };
    const cdp = await context.newCDPSession(page);
    await cdp.send("Emulation.setSafeAreaInsetsOverride", { insets: inset });
    await page.goto(game.url);
    await waitForScene(page);
    await ui(page, "/Ui/Tutorial").waitFor({ state: "visible" });
    await page.waitForTimeout(1000);
    await screenshot(page, "look-safe-area");
    // Every control and figure drawn, and the page's own gear.
    const outside = await page.evaluate((s) => {
      const bad = [];
      for (const e of document.querySelectorAll(".ui, .settings-gear")) {
        const r = e.getBoundingClientRect();
        if (r.width === 0 || r.height === 0 || getComputedStyle(e).visibility === "hidden") continue;
        if (r.top < s.top - 0.5 || r.left < s.left - 0.5 || r.bottom > innerHeight - s.bottom + 0.5 || r.right > innerWidth - s.right + 0.5)
          bad.push(`${e.dataset.path ?? e.className} at ${Math.round(r.left)},${Math.round(r.top)}–${Math.round(r.right)},${Math.round(r.bottom)}`);
      }
      return bad;
    }, inset);
    assert.deepEqual(outside, []);
    await context.close();
  } finally {
    await game.stop();
    game.cleanup();
  }
});
