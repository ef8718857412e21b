// The game scene in the browser. Paths name the scene's objects; a test of
// a longer flow (the truck, a sale, a window) adds its steps here.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  browser,
  drawLightly,
  dulcoraBinary,
  hasScene,
  localIso,
  makeSave,
  openPage,
  panTo,
  screenshot,
  startGame,
  tapObject,
  ui,
  useBrowser,
  waitForScene,
} from "./harness.mjs";

const MONEY = "/Ui/Hud/Money";
const MACHINE = "/Factory/Line0/Machine";
const LINE_STORAGE_COUNT = "/Factory/Line0/Storage/Count";
const TRUCK = "/Factory/Line0/Truck";
const SELL = "/Shop/Line0/Sell";
const TUTORIAL_TEXT = "/Ui/Tutorial/Text";
const UPGRADE_SELLER = "/Shop/Line0/UpgradeSeller";
const SELLER_WINDOW = "/Ui/Windows/Seller";
const HIRE_SELLER_MANAGER = "/Shop/Line0/HireManager";
const MANAGER_WINDOW = "/Ui/Windows/ShopManager";
const MACHINE_UPGRADE = "/Factory/Line0/UpgradeMachine";
const MACHINE_WINDOW = "/Ui/Windows/Factory";

useBrowser(hasScene);

const textOf = (page, path) => page.evaluate((p) => window.dulcora.textOf(p), path);

// The tutorial moves on by itself a few seconds after each action, and the
// game ignores the next action until then, so each step waits for its text.
const waitForText = (page, path, pattern, timeout = 30000) =>
  page.waitForFunction(([p, s]) => new RegExp(s, "i").test(window.dulcora.textOf(p) ?? ""), [path, pattern.source], {
    timeout,
  });

// True once the object is drawn inside the page (the camera is over it).
const waitOnScreen = (page, path, timeout = 30000) =>
  page.waitForFunction(
    (p) => {
      const q = window.dulcora.screenPointOf(p);
      return q && q.x > 0 && q.y > 0 && q.x < window.innerWidth && q.y < window.innerHeight;
    },
    path,
    { timeout },
  );

const screenPoint = (page, path) => page.evaluate((p) => window.dulcora.screenPointOf(p), path);

// A one-finger drag across the canvas, slow enough to be sent as several moves.
async function drag(page, from, to, steps = 20) {
  await page.mouse.move(from.x, from.y);
  await page.mouse.down();
  for (let k = 1; k <= steps; k++) {
    await page.mouse.move(from.x + ((to.x - from.x) * k) / steps, from.y + ((to.y - from.y) * k) / steps);
    await page.waitForTimeout(30);
  }
  await page.mouse.up();
}

// Where a person would tap the object: once the camera has stopped moving
// (two samples 300 ms apart within a pixel), the object inside the page and
// nothing of the interface over it. The tap then lands on it.
async function aimAt(page, path, timeout = 20000) {
  const end = Date.now() + timeout;
  const { width, height } = page.viewportSize();
  const inside = (p) => p && p.x > 0 && p.y > 0 && p.x < width && p.y < height;
  let last = await screenPoint(page, path);
  // A busy machine may hold the camera for a moment on its way: a pause off
  // screen is not the end of the glide.
  for (;;) {
    await page.waitForTimeout(300);
    const now = await screenPoint(page, path);
    if (last && now && Math.hypot(now.x - last.x, now.y - last.y) < 1 && inside(now)) break;
    if (Date.now() > end) break;
    last = now;
  }
  const point = await screenPoint(page, path);
  assert.ok(point && point.x > 0 && point.y > 0 && point.x < width && point.y < height, `${path} is off screen at ${JSON.stringify(point)}`);
  const top = await page.evaluate(({ x, y }) => {
    const element = document.elementFromPoint(x, y);
    const hit = window.dulcora.pickAt(x, y);
    return { canvas: element?.id === "world", covering: element?.closest(".ui")?.dataset.path, hit: hit?.path };
  }, point);
  assert.ok(top.canvas, `${path} is under ${top.covering}`);
  assert.ok(top.hit === path || top.hit?.startsWith(`${path}/`), `a tap on ${path} lands on ${top.hit}`);
  return point;
}

async function tapAtRest(page, path) {
  const point = await aimAt(page, path);
  await page.mouse.click(point.x, point.y);
}

// Presses an interface control as a person would: visible, and the control
// itself (not another window) is what the finger lands on.
async function pressUi(page, path) {
  const control = ui(page, path);
  await control.waitFor({ state: "visible" });
  await page.waitForTimeout(300);
  const box = await control.boundingBox();
  const x = box.x + box.width / 2;
  const y = box.y + box.height / 2;
  const on = await page.evaluate(
    ({ x, y, p }) => {
      const element = document.elementFromPoint(x, y);
      const own = document.querySelector(`.ui[data-path="${p}"]`);
      return { topmost: !!own && own.contains(element), covering: element?.closest(".ui")?.dataset.path };
    },
    { x, y, p: path },
  );
  assert.ok(on.topmost, `${path} is under ${on.covering}`);
  await page.mouse.click(x, y);
}

test("the first machine tapped through the canvas fills its line storage", { skip: !hasScene && "no game scene yet" }, async () => {
  const game = await startGame();
  try {
    const { page, context, errors } = await openPage(browser, game.url);
    await ui(page, MONEY).waitFor({ state: "visible" });
    await screenshot(page, "game-start");
    const before = Number(await textOf(page, LINE_STORAGE_COUNT));
    await tapObject(page, MACHINE);
    await page.waitForFunction(
      ([p, n]) => Number(window.dulcora.textOf(p)) > n,
      [LINE_STORAGE_COUNT, before],
      { timeout: 20000 },
    );
    await screenshot(page, "game-first-product");
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await game.stop();
    game.cleanup();
  }
});

test("the console shows the server's own lines; the game's log goes to the file beside the save", { skip: !hasScene && "no game scene yet" }, async () => {
  const game = await startGame();
  try {
    const { page, context } = await openPage(browser, game.url);
    await ui(page, MONEY).waitFor({ state: "visible" });
    await context.close();
    const { output } = await game.stop();
    const lines = output.split("\n").filter((line) => line.trim() !== "");
    assert.ok(lines.length > 0);
    for (const line of lines) assert.match(line, /^dulcora: /);
    assert.match(readFileSync(join(game.dir, "save.log"), "utf8"), /SHOP LINES1/);
  } finally {
    await game.stop();
    game.cleanup();
  }
});

// One player's first minutes on one save, in order: each case starts where
// the one before left the game.
describe("a first session through the canvas and the buttons", { skip: !hasScene && "no game scene yet" }, () => {
  let game;
  let session;
  before(async () => {
    game = await startGame();
    session = await openPage(browser, game.url);
  });
  after(async () => {
    await session?.context.close();
    if (game) {
      const { code, output } = await game.stop();
      game.cleanup();
      assert.equal(code, 0, output);
    }
  });

  // The tutorial at a person's pace: each step's text is read, the camera
  // comes to rest, and the step's target is on screen and on top when tapped.
  test("the first loop: bake, a look at the machine's window, drive to the main storage, sell", async () => {
    const { page } = session;
    await ui(page, MONEY).filter({ hasText: /^0$/ }).waitFor();
    await screenshot(page, "game-start");

    await pressUi(page, "/Ui/Tutorial/Next");
    await waitForText(page, TUTORIAL_TEXT, /machine/);
    await tapAtRest(page, MACHINE);
    await page.waitForFunction((p) => Number(window.dulcora.textOf(p)) > 0, LINE_STORAGE_COUNT, { timeout: 20000 });

    await waitForText(page, TUTORIAL_TEXT, /truck/);
    await page.waitForTimeout(2500); // reading the step's text
    await aimAt(page, TRUCK);
    await screenshot(page, "game-truck-step");
    // A detour: the machine's window opens over the truck and closes again.
    await tapAtRest(page, MACHINE_UPGRADE);
    await ui(page, MACHINE_WINDOW).waitFor({ state: "visible" });
    await screenshot(page, "game-machine-window");
    await pressUi(page, `${MACHINE_WINDOW}/Close`);
    await ui(page, MACHINE_WINDOW).waitFor({ state: "hidden" });

    await tapAtRest(page, TRUCK);
    await page.waitForFunction((p) => Number(window.dulcora.textOf(p)) > 0, `${TRUCK}/Load`);
    // The trip there and back and the unloading take some 9 s of game time.
    await page.waitForFunction((p) => window.dulcora.textOf(p) === "0", `${TRUCK}/Load`, { timeout: 30000 });
    assert.equal(await textOf(page, LINE_STORAGE_COUNT), "0");

    // The tutorial itself carries the camera over the shop (panning is off
    // while it runs).
    await waitForText(page, TUTORIAL_TEXT, /sell/);
    await aimAt(page, SELL);
    await screenshot(page, "game-shop");
    await tapAtRest(page, SELL);
    await page.waitForFunction((p) => Number(window.dulcora.textOf(p)) > 0, MONEY, { timeout: 20000 });
    assert.deepEqual(session.errors, []);
  });

  test("the seller's window opens, buys a level with the money of the sale and closes", async () => {
    const { page } = session;
    await waitForText(page, TUTORIAL_TEXT, /upgrade window/);
    const window = ui(page, SELLER_WINDOW);
    assert.equal(await window.isVisible(), false);
    await tapAtRest(page, UPGRADE_SELLER);
    await window.waitFor({ state: "visible" });
    const level = ui(page, `${SELLER_WINDOW}/Level`);
    assert.equal(await level.innerText(), "Level 1");
    const money = Number(await textOf(page, MONEY));

    await pressUi(page, `${SELLER_WINDOW}/Buy`);
    await level.filter({ hasText: "Level 2" }).waitFor();
    assert.ok(Number(await textOf(page, MONEY)) < money, "the upgrade was paid for");
    await screenshot(page, "game-window");

    await pressUi(page, `${SELLER_WINDOW}/Close`);
    await window.waitFor({ state: "hidden" });
    assert.deepEqual(session.errors, []);
  });

  test("the tutorial ends with the checkout's manager and hands the camera back over the first line", async () => {
    const { page } = session;
    await pressUi(page, "/Ui/Tutorial/Next");
    await waitForText(page, TUTORIAL_TEXT, /manager/);
    await tapAtRest(page, HIRE_SELLER_MANAGER);
    await ui(page, `${MANAGER_WINDOW}/Price`).filter({ hasText: /^Free$/ }).waitFor();
    await pressUi(page, `${MANAGER_WINDOW}/Buy`);
    // The finished tutorial closes the seller's windows and, once the camera
    // is back over the first line, itself.
    await ui(page, MANAGER_WINDOW).waitFor({ state: "hidden" });
    await ui(page, "/Ui/Tutorial").waitFor({ state: "hidden", timeout: 15000 });
    await aimAt(page, MACHINE);
    await screenshot(page, "game-tutorial-end");
    assert.deepEqual(session.errors, []);
  });

  test("a reload shows the same money and line storage", async () => {
    const { page } = session;
    const money = await textOf(page, MONEY);
    const storage = await textOf(page, LINE_STORAGE_COUNT);
    const run = await page.evaluate(() => window.dulcora.run);
    await page.reload();
    // The page was the game's only screen: the game starts a new run on the save.
    await waitForScene(page, run + 1);
    await ui(page, MONEY).filter({ hasText: new RegExp(`^${money}$`) }).waitFor();
    assert.equal(await textOf(page, LINE_STORAGE_COUNT), storage);
    assert.deepEqual(session.errors, []);
  });
});

test(
  "once the tutorial is over a drag on the canvas pans the camera",
  { skip: !hasScene && "no game scene yet" },
  async () => {
    const game = await startGame();
    try {
      const { page, context } = await openPage(browser, game.url);
      await ui(page, "/Ui/Tutorial/Skip").click();
      // The finished tutorial stays a moment, easing the camera to its last target.
      await ui(page, "/Ui/Tutorial").waitFor({ state: "hidden" });
      const before = await screenPoint(page, MACHINE);
      const { width, height } = page.viewportSize();
      await drag(page, { x: width * 0.8, y: height / 2 }, { x: width * 0.2, y: height / 2 });
      await page.waitForTimeout(500);
      const after = await screenPoint(page, MACHINE);
      assert.ok(Math.abs(after.x - before.x) > 50, `the machine stayed at x=${before.x}`);
      await context.close();
    } finally {
      await game.stop();
      game.cleanup();
    }
  },
);

test("the language switch plays the game in Russian, and a reload keeps it", { skip: !hasScene && "no game scene yet" }, async () => {
  const game = await startGame();
  try {
    const { page, context, errors } = await openPage(browser, game.url);
    const next = ui(page, "/Ui/Tutorial/Next");
    await next.filter({ hasText: /^Next$/ }).waitFor();
    // The switch sits in the settings.
    await page.getByRole("button", { name: "Settings" }).click();
    await page.locator('.language-switch button[data-language="ru"]').click();
    await waitForScene(page, 2);
    await next.filter({ hasText: "Далее" }).waitFor();
    // The page's own words follow the game's language.
    await page.getByRole("dialog", { name: "Настройки" }).waitFor();
    await page.keyboard.press("Escape");
    await screenshot(page, "game-russian");

    await page.reload();
    await waitForScene(page, 3);
    await next.filter({ hasText: "Далее" }).waitFor();
    await page.getByRole("button", { name: "Настройки" }).click();
    assert.equal(await page.locator('.language-switch [aria-pressed="true"]').innerText(), "RU");
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await game.stop();
    game.cleanup();
  }
});

// What the interface shows at phone size, as the page lays it out: each
// text's ink (not its box), each bar, each drawn picture (where its layer
// lands in its box, and which of its pixels are not clear) and each
// control's box. No text on another text, a bar, a picture's pixels or
// another control, no text of one line that the box breaks into two, no
// letters smaller than the floor (docs/decisions.md: 11 CSS px, whatever the
// width; the small lines under figures and the greyed controls' reasons
// too), and in Russian no English words.
const TYPE_FLOOR = 11;
async function legibilityOf(page, root, language) {
  return page.evaluate(async ([root, language, floor]) => {
    const shown = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== "hidden";
    const pictures = new Map();
    const load = async (url) => {
      if (!pictures.has(url)) {
        const picture = new Image();
        picture.src = url;
        await picture.decode();
        pictures.set(url, picture);
      }
      return pictures.get(url);
    };
    // How many of the picture's pixels drawn at `at` are not clear inside `r`.
    const inked = (picture, at, r) => {
      const k = 2;
      const canvas = document.createElement("canvas");
      canvas.width = Math.max(1, Math.round((at.right - at.left) * k));
      canvas.height = Math.max(1, Math.round((at.bottom - at.top) * k));
      const ctx = canvas.getContext("2d", { willReadFrequently: true });
      ctx.drawImage(picture, 0, 0, canvas.width, canvas.height);
      const x0 = Math.max(0, Math.floor((r.left - at.left) * k));
      const y0 = Math.max(0, Math.floor((r.top - at.top) * k));
      const x1 = Math.min(canvas.width, Math.ceil((r.right - at.left) * k));
      const y1 = Math.min(canvas.height, Math.ceil((r.bottom - at.top) * k));
      if (x1 <= x0 || y1 <= y0) return 0;
      const { data } = ctx.getImageData(x0, y0, x1 - x0, y1 - y0);
      let n = 0;
      for (let i = 3; i < data.length; i += 4) if (data[i] > 96) n += 1;
      return n / (k * k);
    };
    // Where the first background layer of a picture is drawn in its box.
    const drawn = async (e) => {
      const style = getComputedStyle(e);
      const url = /url\("?([^")]+)"?\)/.exec(style.backgroundImage)?.[1];
      if (!url) return null;
      const box = e.getBoundingClientRect();
      const picture = await load(url);
      const natural = { w: picture.naturalWidth || 1, h: picture.naturalHeight || 1 };
      const [sx = "auto", sy = "auto"] = style.backgroundSize.split(",")[0].trim().split(/\s+/);
      const length = (v, whole) => (v.endsWith("%") ? (parseFloat(v) / 100) * whole : parseFloat(v));
      let w;
      let h;
      if (sx === "contain" || sx === "cover") {
        const k = (sx === "contain" ? Math.min : Math.max)(box.width / natural.w, box.height / natural.h);
        [w, h] = [natural.w * k, natural.h * k];
      } else {
        w = sx === "auto" ? undefined : length(sx, box.width);
        h = sy === "auto" ? undefined : length(sy, box.height);
        if (w === undefined && h === undefined) [w, h] = [natural.w, natural.h];
        w ??= (h * natural.w) / natural.h;
        h ??= (w * natural.h) / natural.w;
      }
      const [px = "50%", py = "50%"] = style.backgroundPosition.split(",")[0].trim().split(/\s+/);
      const offset = (v, free) => (v.endsWith("%") ? (parseFloat(v) / 100) * free : parseFloat(v));
      const left = box.left + offset(px, box.width - w);
      const top = box.top + offset(py, box.height - h);
      return { picture, at: { left, top, right: left + w, bottom: top + h } };
    };
    const texts = [];
    const others = [];
    const small = [];
    // The interface's elements are laid out side by side, named by their paths.
    for (const e of document.querySelectorAll(`.ui[data-path="${root}"], .ui[data-path^="${root}/"]`)) {
      if (!shown(e)) continue;
      const path = e.dataset.path;
      const text = e.querySelector(":scope > .ui-text");
      if (text && text.textContent.trim() !== "" && shown(text)) {
        const range = document.createRange();
        range.selectNodeContents(text);
        const lines = new Set([...range.getClientRects()].map((r) => Math.round(r.top)));
        texts.push({ path, text: text.textContent, ink: range.getBoundingClientRect(), lines: lines.size, breaks: text.querySelector("br") !== null });
        for (const part of [text, ...text.querySelectorAll("*")]) {
          if (![...part.childNodes].some((n) => n.nodeType === Node.TEXT_NODE && n.textContent.trim() !== "")) continue;
          small.push({ path, text: part.textContent.trim(), size: parseFloat(getComputedStyle(part).fontSize) });
        }
      }
      if (e.dataset.note) small.push({ path, text: e.dataset.note, size: parseFloat(getComputedStyle(e, "::before").fontSize) });
      for (const tag of e.querySelectorAll(":scope > .ui-reason")) if (shown(tag)) small.push({ path, text: tag.textContent, size: parseFloat(getComputedStyle(tag).fontSize) });
      const picture = e.querySelector(":scope > .ui-picture");
      if (picture && shown(picture)) {
        const layer = await drawn(picture);
        if (layer) others.push({ path, what: "picture", ink: layer.at, picture: layer.picture });
        else if (!text && !e.classList.contains("ui-button")) others.push({ path, what: "bar", ink: e.getBoundingClientRect() });
      }
      if (e.classList.contains("ui-button")) others.push({ path, what: "control", ink: e.getBoundingClientRect() });
    }
    const over = (a, b) => a.left < b.right - 1 && b.left < a.right - 1 && a.top < b.bottom - 1 && b.top < a.bottom - 1;
    const within = (a, b) => a === b || a.startsWith(`${b}/`);
    const faults = [];
    for (const [i, a] of texts.entries()) {
      if (a.lines > 1 && !a.breaks) faults.push(`"${a.text}" (${a.path}) wraps`);
      if (language === "ru-RU" && /[A-Za-z]{3,}/.test(a.text)) faults.push(`"${a.text}" (${a.path}) stays English`);
      for (const b of texts.slice(i + 1)) {
        if (over(a.ink, b.ink)) faults.push(`"${a.text}" (${a.path}) and "${b.text}" (${b.path}) overlap`);
      }
      for (const b of others) {
        // A control's own caption sits on it; a picture, even a text's own,
        // never puts its pixels under the letters.
        if (b.what !== "picture" && (within(a.path, b.path) || within(b.path, a.path))) continue;
        if (!over(a.ink, b.ink) || (b.picture && inked(b.picture, b.ink, a.ink) < 4)) continue;
        faults.push(`"${a.text}" (${a.path}) is under the ${b.what} ${b.path}`);
      }
    }
    for (const { path, text, size } of small) {
      if (size < floor - 0.05) faults.push(`"${text}" (${path}) is set in ${size.toFixed(1)} px, under ${floor}`);
    }
    return faults;
  }, [root, language, TYPE_FLOOR]);
}

// A tap on what a control shows (its picture, its caption) presses the
// control: what the finger lands on there is the control or a control of its own.
async function lostTaps(page) {
  return page.evaluate(() => {
    const faults = [];
    const shown = (e) => e.getClientRects().length > 0 && !e.hidden;
    for (const control of document.querySelectorAll(".ui.ui-button")) {
      if (!shown(control)) continue;
      const path = control.dataset.path;
      for (const part of document.querySelectorAll(`.ui[data-path^="${path}/"]`)) {
        if (!shown(part)) continue;
        const r = part.getBoundingClientRect();
        const hit = document.elementFromPoint(r.left + r.width / 2, r.top + r.height / 2)?.closest(".ui");
        const into = hit?.dataset.path;
        if (into !== path && !(hit?.classList.contains("ui-button") && into.startsWith(`${path}/`))) faults.push(`a tap on ${part.dataset.path} lands on ${into}, not on ${path}`);
      }
    }
    return faults;
  });
}

for (const width of [360, 432]) {
  for (const language of ["en-US", "ru-RU"]) {
    test(`the interface and its windows read cleanly at ${width} px in ${language}`, { skip: !hasScene && "no game scene yet" }, async () => {
      // Back after an hour and a half with the first line's and checkout's managers and
      // experience enough for the next level: the day's bonus, the offline
      // earnings' button and the level-up offer all show.
      const dir = mkdtempSync(join(tmpdir(), "dulcora-legibility-"));
      const save = join(dir, "save.db");
      execFileSync(dulcoraBinary(), ["script", "--save", save, "--clock", localIso(new Date(Date.now() - 90 * 60 * 1000)), "-"], {
        input: [
          ...[["TutorialDone", "int", 1], ["Tutorial", "int", 1], ["_sellingManager0", "int", 1], ["_lineAutomatic0", "int", 1], ["_currLevelExp", "string", 999999999]]
            .map(([key, type, value]) => `store set ${key} ${type} ${value}`),
          "start",
          "quit",
          "",
        ].join("\n"),
      });
      const game = await startGame({ save, args: ["--culture", language] });
      try {
        const { page, context, errors } = await openPage(browser, game.url, { width, height: Math.round(width * 1.78) });
        const faults = [];
        const look = async (root, name) => {
          await page.waitForTimeout(700); // the opening settles
          await screenshot(page, `legibility-${width}-${language}-${name}`);
          faults.push(...(await legibilityOf(page, root, language)));
        };
        await ui(page, "/Ui/Windows/Daily").waitFor({ state: "visible", timeout: 15000 });
        await look("/Ui/Windows/Daily", "Daily");
        await pressUi(page, "/Ui/Windows/Daily/Close");
        await ui(page, "/Ui/Windows/Daily").waitFor({ state: "hidden" });
        await ui(page, "/Ui/OfflineButton").waitFor({ state: "visible" });
        await ui(page, "/Ui/Hud/LevelUp").waitFor({ state: "visible" });
        await look("/Ui", "screen");
        faults.push(...(await lostTaps(page)));
        for (const [sign, window] of [
          [MACHINE_UPGRADE, MACHINE_WINDOW],
          [`${TRUCK}/Upgrade`, "/Ui/Windows/Truck"],
        ]) {
          await tapAtRest(page, sign);
          await ui(page, window).waitFor({ state: "visible" });
          await look(window, window.split("/").pop());
          await pressUi(page, `${window}/Close`);
          await ui(page, window).waitFor({ state: "hidden" });
        }
        await pressUi(page, "/Ui/OfflineButton");
        await ui(page, "/Ui/Windows/Offline").waitFor({ state: "visible" });
        await look("/Ui/Windows/Offline", "Offline");
        assert.deepEqual(faults, []);
        assert.deepEqual(errors, []);
        await context.close();
      } finally {
        await game.stop();
        rmSync(dir, { recursive: true, force: true });
      }
    });
  }
}

// The smallest a world text and a world control may be drawn at phone size:
// a line's letters at least 11 CSS px high, a sign (what a finger aims at)
// at least 36 by 36.
const WORLD_FONT_FLOOR = 11;
const WORLD_TAP_FLOOR = 36;

// The world's texts where the camera rests: no label's letters, sign or name
// plate on another's (a label over its own object's sign is that sign's
// caption), no label of one line broken into two, and none drawn below the
// floor.
async function worldLabelFaults(page) {
  // A sign's middle under the interface (the HUD, the page's own controls)
  // cannot be tapped there.
  const labels = await page.evaluate(() =>
    window.dulcora.worldLabels().map((l) => {
      const x = (l.box.left + l.box.right) / 2;
      const y = (l.box.top + l.box.bottom) / 2;
      const on = document.elementFromPoint(x, y);
      const covering = on && on.id !== "world" ? (on.closest(".ui")?.dataset.path ?? on.className) : undefined;
      return { ...l, ...(covering && { under: covering }) };
    }),
  );
  const { width, height } = page.viewportSize();
  const over = (a, b) => a.left < b.right - 1 && b.left < a.right - 1 && a.top < b.bottom - 1 && b.top < a.bottom - 1;
  // Only what lies wholly on the screen is measured: a sign at the edge is
  // looked at after a drag.
  const whole = (b) => b.left >= 0 && b.top >= 0 && b.right <= width && b.bottom <= height;
  const faults = [];
  for (let i = 0; i < labels.length; i++) {
    const a = labels[i];
    if (a.lines > 1 && !/<br>|\n/i.test(a.text)) faults.push(`"${a.text}" (${a.path}) wraps`);
    if (whole(a.box) && a.text.trim() !== "") {
      if (a.font < WORLD_FONT_FLOOR) faults.push(`"${a.text}" (${a.path}) is written ${a.font.toFixed(1)} px high`);
      // A sign takes taps on itself and, where it is drawn small, around it.
      const tap = a.hit ?? a.box;
      const [w, h] = [tap.right - tap.left, tap.bottom - tap.top];
      if (a.kind === "sign" && (Math.round(w) < WORLD_TAP_FLOOR || Math.round(h) < WORLD_TAP_FLOOR)) faults.push(`the sign "${a.text}" (${a.path}) takes taps on ${Math.round(w)}x${Math.round(h)} px`);
      if (a.kind === "sign" && a.under) faults.push(`the sign "${a.text}" (${a.path}) lies under ${a.under}`);
    }
    for (let j = i + 1; j < labels.length; j++) {
      const b = labels[j];
      if (a.path === b.path || b.path.startsWith(`${a.path}/`) || a.path.startsWith(`${b.path}/`)) continue;
      if (over(a.box, b.box)) faults.push(`"${a.text}" (${a.path}) and "${b.text}" (${b.path}) overlap`);
      else if (a.hit && b.hit && over(a.hit, b.hit)) faults.push(`a tap between "${a.text}" (${a.path}) and "${b.text}" (${b.path}) may press either`);
    }
  }
  return faults;
}

// Until two samples of every label's place 300 ms apart agree.
async function worldAtRest(page) {
  let last = "";
  for (let k = 0; k < 60; k++) {
    const now = JSON.stringify(await page.evaluate(() => window.dulcora.worldLabels().map((l) => [l.path, Math.round(l.box.left), Math.round(l.box.top)])));
    if (now === last) return;
    last = now;
    await page.waitForTimeout(300);
  }
  throw new Error("the world did not come to rest");
}

// Drags the world until the object stands in the middle of the screen: each
// drag goes the way the last one moved it, scaled by how far it went.
async function centre(page, path) {
  const { width: w, height: h } = page.viewportSize();
  const to = { x: w / 2, y: h / 2 };
  // How far the object moves on the screen for a pixel of drag.
  let gain = 1;
  await worldAtRest(page);
  let p = await screenPoint(page, path);
  for (let tries = 0; tries < 12; tries++) {
    const dx = p ? p.x - to.x : w;
    if (p && Math.abs(dx) < w * 0.1) return;
    // A drag starts and ends on the world, well inside the screen.
    const reach = Math.max(-w * 0.8, Math.min(w * 0.8, -dx / gain));
    await drag(page, { x: to.x - reach / 2, y: to.y }, { x: to.x + reach / 2, y: to.y });
    await worldAtRest(page);
    const q = await screenPoint(page, path);
    if (p && q && Math.abs(q.x - p.x) > 4) gain = Math.max(0.2, Math.min(5, (q.x - p.x) / reach));
    p = q;
  }
  throw new Error(`the drags did not bring ${path} to the middle`);
}

// Past the tutorial, with the second line (its cutter and gripper) and the
// third bought and little money: a player drags across the world to see each
// part (the first line, the second one, the third with its milestone signs
// saying why they cannot be paid, the shop), on a phone 360 px wide and on
// a desktop's window (which sees five lines at once, its sides from further
// aside). A wider phone of the same shape sees the same world larger: what
// is drawn at least so large (letters, tap areas) is less in the way there,
// so the narrowest phone stands for it. One game a language; the page is
// resized between the two.
for (const language of ["en-US", "ru-RU"]) {
  test(`the world's labels read cleanly at 360 px and on a desktop in ${language}`, { skip: !hasScene && "no game scene yet" }, async () => {
    const dir = mkdtempSync(join(tmpdir(), "dulcora-labels-"));
    const save = join(dir, "save.db");
    execFileSync(dulcoraBinary(), ["script", "--save", save, "-"], {
      // The first line and the first checkout with their managers (their
      // figures wear name plates), the shop expanded once and its second
      // checkout open without one.
      input: ["TutorialDone", "Tutorial", "_openedFactoryLine1", "_openedFactoryLine2", "_openedFactoryLineByIndex",
        "_lineAutomatic0", "_sellingManager0", "expandShopLevel", "shopLinePreferens1"]
        .map((key) => `store set ${key} int 1\n`).join("") + "start\nquit\n",
    });
    const game = await startGame({ save, args: ["--culture", language] });
    try {
      const size = (width) => ({ width, height: Math.round(width * 1.78) });
      const { page, context, errors } = await openPage(browser, game.url, size(360));
      await drawLightly(page);
      await waitOnScreen(page, MACHINE);
      // The day's bonus greets a returning player first.
      await pressUi(page, "/Ui/Windows/Daily/Close");
      await ui(page, "/Ui/Windows/Daily").waitFor({ state: "hidden" });
      const faults = [];
      // A desktop sees five lines at once: the third line's machine in the
      // middle shows the first two lines with it.
      const desktop = { width: 1280, height: 800 };
      for (const view of [size(360), desktop]) {
        const width = view.width;
        await page.setViewportSize(view);
        const targets = view === desktop ? ["/Factory/Line2/Machine", SELL, "/Shop/ExpandButton"] : [MACHINE, "/Factory/Line1/Cutter", "/Factory/Line2/Machine", SELL, "/Shop/ExpandButton"];
        for (const [k, target] of targets.entries()) {
          await centre(page, target);
          await screenshot(page, `world-labels-${width}-${language}-${k}`);
          faults.push(...(await worldLabelFaults(page)).map((f) => `at ${width} px: ${f}`));
        }
      }
      assert.deepEqual([...new Set(faults)], []);
      assert.deepEqual(errors, []);
      await context.close();
    } finally {
      await game.stop();
      rmSync(dir, { recursive: true, force: true });
    }
  });
}

// A world sign the money cannot pay (the first line's, whole at the world's
// left end, and the shop's): dimmed, it says why, in the
// interface's words (the price less the money shown; a milestone slot's
// tag, with little room round it, the brief "(coin) 700 more"), and a press on
// it is answered with the reason on the HUD, buying nothing. The world
// check above keeps the reasons legible.
test("a dimmed world sign says why, and a press on it answers with the reason", { skip: !hasScene && "no game scene yet" }, async () => {
  const dir = mkdtempSync(join(tmpdir(), "dulcora-reasons-"));
  const save = makeSave(join(dir, "save.db"), ["store set TutorialDone int 1", "store set Tutorial int 1", "store set _money string 200"]);
  const game = await startGame({ save });
  try {
    const { page, context, errors } = await openPage(browser, game.url, { width: 390, height: 844 });
    await drawLightly(page);
    await waitOnScreen(page, MACHINE);
    await pressUi(page, "/Ui/Windows/Daily/Close");
    await ui(page, "/Ui/Windows/Daily").waitFor({ state: "hidden" });
    // The first line's milestone panel stands left of it: at the world's
    // left end its signs and their reasons show whole (they were cut at the
    // screen's edge).
    for (let k = 0; k < 2; k++) await drag(page, { x: 60, y: 400 }, { x: 330, y: 400 });
    await worldAtRest(page);
    const { width } = page.viewportSize();
    const cut = (await page.evaluate(() => window.dulcora.worldLabels()))
      .filter((l) => l.path.startsWith("/Factory/Line0/Milestones/") && (l.box.left < 0 || l.box.right > width))
      .map((l) => `"${l.text}" (${l.path})`);
    assert.deepEqual(cut, []);
    const SLOT = "/Shop/Milestones/Buy2";
    await panTo(page, SLOT);
    await worldAtRest(page);
    const money = await textOf(page, MONEY);
    const sign = (await page.evaluate(() => window.dulcora.worldLabels())).find((l) => l.path === SLOT && l.kind === "sign");
    const missing = /^Need (\S+) more$/.exec(sign?.reason ?? "")?.[1];
    assert.ok(missing, `the sign says "${sign?.reason}"`);
    const point = await aimAt(page, SLOT);
    await page.mouse.click(point.x, point.y);
    await ui(page, "/Ui/Notice").waitFor({ state: "visible" });
    // Nothing of the page stands over the answer (the reminder offer did).
    const box = await ui(page, "/Ui/Notice").boundingBox();
    const over = await page.evaluate(
      ({ x, y, w }) => {
        const notice = document.querySelector('.ui[data-path="/Ui/Notice"]');
        return [0.1, 0.5, 0.9]
          .map((f) => document.elementFromPoint(x + w * f, y))
          .filter((e) => !notice?.contains(e))
          .map((e) => e?.className || e?.tagName);
      },
      { x: box.x, y: box.y + box.height / 2, w: box.width },
    );
    assert.deepEqual(over, [], "the notice is covered");
    // The page's reckoning and the game's agree.
    assert.equal((await ui(page, "/Ui/Notice").innerText()).trim(), `Not enough money, need ${missing}`);
    assert.equal(await textOf(page, "/Shop/Milestones/Count2"), "0");
    assert.equal(await textOf(page, MONEY), money);
    await screenshot(page, "world-sign-reason");
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await game.stop();
    rmSync(dir, { recursive: true, force: true });
  }
});

// Once the money reaches the next line's price, the arrow in the middle of
// the screen points at that line where the world draws it: on a phone, on a
// desktop (whose world is wider than the interface's column the game
// reckons with) and after a drag.
test("the arrow to the next line points at it on a phone and on a desktop", { skip: !hasScene && "no game scene yet" }, async () => {
  const dir = mkdtempSync(join(tmpdir(), "dulcora-arrow-"));
  const save = makeSave(join(dir, "save.db"), ["store set TutorialDone int 1", "store set Tutorial int 1", "store set _money string 6000"]);
  const game = await startGame({ save });
  try {
    const { page, context, errors } = await openPage(browser, game.url, { width: 390, height: 844 });
    await drawLightly(page);
    await pressUi(page, "/Ui/Windows/Daily/Close");
    await ui(page, "/Ui/Windows/Daily").waitFor({ state: "hidden" });
    await ui(page, "/Ui/Pointer/Arrow").waitFor({ state: "visible" });
    // The arrow's turn against the way from its middle to the line's entry,
    // in degrees, once the world has come to rest (a few seconds at most).
    const miss = async () => {
      let off;
      for (let k = 0; k < 20; k++) {
        await page.waitForTimeout(250);
        off = await page.evaluate(() => {
          const e = document.querySelector('.ui[data-path="/Ui/Pointer"]');
          const b = e.getBoundingClientRect();
          const to = window.dulcora.screenPointOf("/Factory/Entry1");
          const aimed = (Math.atan2(b.y + b.height / 2 - to.y, to.x - b.x - b.width / 2) * 180) / Math.PI;
          return Math.abs(-parseFloat(e.style.rotate || "0") - aimed);
        });
        if (off < 2) break;
      }
      return off;
    };
    let off = await miss();
    assert.ok(off < 2, `on a phone the arrow is ${off}° off`);
    await page.setViewportSize({ width: 1280, height: 800 });
    off = await miss();
    assert.ok(off < 2, `on a desktop the arrow is ${off}° off`);
    const before = await screenPoint(page, "/Factory/Entry1");
    // (Toward the line, not so far that the arrow has done its work.)
    await drag(page, { x: 700, y: 300 }, { x: 640, y: 300 });
    await worldAtRest(page);
    assert.ok((await screenPoint(page, "/Factory/Entry1")).x < before.x - 50, "the drag moved the world");
    off = await miss();
    assert.ok(off < 2, `after a drag the arrow is ${off}° off`);
    await screenshot(page, "arrow-to-next-line-desktop");
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await game.stop();
    rmSync(dir, { recursive: true, force: true });
  }
});

// The browser's Notification, stubbed: what the page shows and asks is
// recorded in the page. `hidden` stands for a tab in the background.
function stubNotifications({ permission, hidden }) {
  return `(() => {
    window.stub = { shown: [], asked: 0 };
    window.Notification = class {
      static permission = ${JSON.stringify(permission)};
      static async requestPermission() {
        window.stub.asked += 1;
        return (this.permission = "granted");
      }
      constructor(title, options) {
        window.stub.shown.push({ title, body: options.body });
      }
    };
    if (${hidden}) Object.defineProperty(document, "hidden", { get: () => true });
  })();`;
}

// On a save whose first start, the tutorial played through, was a day ago,
// so its first reminder (three hours after that start) is due as the game
// starts again.
describe("reminders", { skip: !hasScene && "no game scene yet" }, () => {
  let dir;
  let game;
  before(async () => {
    dir = mkdtempSync(join(tmpdir(), "dulcora-reminders-"));
    const save = join(dir, "save.db");
    const dayAgo = localIso(new Date(Date.now() - 24 * 3600 * 1000));
    execFileSync(dulcoraBinary(), ["script", "--save", save, "--clock", dayAgo, "-"], {
      input: "store set TutorialDone int 1\nstore set Tutorial int 1\nstart\nquit\n",
    });
    game = await startGame({ save });
  });
  after(async () => {
    await game?.stop();
    rmSync(dir, { recursive: true, force: true });
  });

  test("a reminder due while the page is hidden is a browser notification", async () => {
    const { page, context, errors } = await openPage(browser, game.url, undefined, stubNotifications({ permission: "granted", hidden: true }));
    await page.waitForFunction(() => window.stub.shown.length > 0);
    assert.deepEqual(await page.evaluate(() => window.stub.shown), [
      { title: "We have prepared a gift for you!", body: "Visit your store to get a cool gift." },
    ]);
    assert.equal(await page.locator(".toast").count(), 0);
    assert.equal(await page.locator(".reminder-offer").count(), 0, "no offer once allowed");
    assert.deepEqual(errors, []);
    await context.close();
  });

  test("the permission is asked only when the player takes the offer, and the offer shows once", async () => {
    const { page, context } = await openPage(browser, game.url, undefined, stubNotifications({ permission: "default", hidden: false }));
    const offer = page.locator(".reminder-offer");
    await offer.waitFor();
    assert.equal(await page.evaluate(() => window.stub.asked), 0, "no prompt on load");
    await offer.getByRole("button", { name: "Allow reminders" }).click();
    await offer.waitFor({ state: "detached" });
    assert.equal(await page.evaluate(() => window.stub.asked), 1);

    await page.reload();
    await waitForScene(page);
    assert.equal(await offer.count(), 0);
    await context.close();
  });

  // A new player meets the game first: the offer waits for the tutorial's end.
  test("a new player is offered reminders once the tutorial is over", async () => {
    const fresh = await startGame();
    try {
      const { page, context, errors } = await openPage(browser, fresh.url, undefined, stubNotifications({ permission: "default", hidden: false }));
      await ui(page, "/Ui/Tutorial").waitFor({ state: "visible" });
      await page.waitForTimeout(1000);
      assert.equal(await page.locator(".reminder-offer:visible").count(), 0, "no offer over the tutorial");
      // Nor while its panel waits between two steps (the cake on its way).
      await pressUi(page, "/Ui/Tutorial/Next");
      await waitForText(page, TUTORIAL_TEXT, /machine/);
      await tapAtRest(page, MACHINE);
      await ui(page, "/Ui/Tutorial").waitFor({ state: "hidden" });
      await page.waitForTimeout(1500);
      assert.equal(await page.locator(".reminder-offer:visible").count(), 0, "no offer between the tutorial's steps");
      await ui(page, "/Ui/Tutorial").waitFor({ state: "visible", timeout: 15000 });
      await pressUi(page, "/Ui/Tutorial/Skip");
      await ui(page, "/Ui/Tutorial").waitFor({ state: "hidden" });
      await page.locator(".reminder-offer").getByRole("button", { name: "Allow reminders" }).waitFor();
      // Where it shows, on a small phone, it covers none of the world's
      // labels (it lay on the first machine's level) nor a control.
      await page.setViewportSize({ width: 360, height: 640 });
      await worldAtRest(page);
      const covered = await page.evaluate(() => {
        const o = document.querySelector(".reminder-offer").getBoundingClientRect();
        const meets = (b) => b.left < o.right && b.right > o.left && b.top < o.bottom && b.bottom > o.top;
        const labels = window.dulcora.worldLabels().filter((l) => meets(l.box)).map((l) => l.text);
        const controls = [...document.querySelectorAll(".ui-button")].filter((e) => e.offsetParent && meets(e.getBoundingClientRect()));
        return [...labels, ...controls.map((e) => e.dataset.path)];
      });
      assert.deepEqual(covered, []);
      assert.deepEqual(errors, []);
      await context.close();
    } finally {
      await fresh.stop();
    }
  });

  // Last here: the save keeps the language chosen.
  test("the offer speaks the game's language", async () => {
    const { page, context, errors } = await openPage(browser, game.url, undefined, stubNotifications({ permission: "default", hidden: false }));
    const offer = page.locator(".reminder-offer");
    await offer.getByRole("button", { name: "Allow reminders" }).waitFor();
    // The language switch sits in the settings.
    await page.getByRole("button", { name: "Settings" }).click();
    await page.locator('.language-switch button[data-language="ru"]').click();
    await offer.getByRole("button", { name: "Включить напоминания" }).waitFor();
    assert.equal(await offer.count(), 1, "one offer after the new scene");
    assert.deepEqual(errors, []);
    await context.close();
  });
});
