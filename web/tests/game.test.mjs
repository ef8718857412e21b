// The game scene in the browser. Paths name the scene's objects; a test of
// a longer flow (the truck, a sale, a window) adds its steps here.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import {
  dulcoraBinary,
  launchBrowser,
  openPage,
  root,
  screenshot,
  startGame,
  tapObject,
  ui,
  waitForScene,
} from "./harness.mjs";

const hasScene = existsSync(join(root, "scene", "dulcora.json"));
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

let browser;
before(async () => {
  if (hasScene) browser = await launchBrowser();
});
after(async () => {
  await browser?.close();
});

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

  test("the first loop: bake, drive to the main storage, sell at the checkout", async () => {
    const { page } = session;
    await ui(page, MONEY).filter({ hasText: /^0$/ }).waitFor();
    await screenshot(page, "game-start");

    await ui(page, "/Ui/Tutorial/Next").click();
    await waitForText(page, TUTORIAL_TEXT, /machine/);
    await tapObject(page, MACHINE);
    await page.waitForFunction((p) => Number(window.dulcora.textOf(p)) > 0, LINE_STORAGE_COUNT, { timeout: 20000 });

    await waitForText(page, TUTORIAL_TEXT, /truck/);
    await tapObject(page, TRUCK);
    await page.waitForFunction((p) => Number(window.dulcora.textOf(p)) > 0, `${TRUCK}/Load`);
    // The trip there and back and the unloading take some 9 s of game time.
    await page.waitForFunction((p) => window.dulcora.textOf(p) === "0", `${TRUCK}/Load`, { timeout: 30000 });
    assert.equal(await textOf(page, LINE_STORAGE_COUNT), "0");

    // The tutorial itself carries the camera over the shop (panning is off
    // while it runs).
    await waitForText(page, TUTORIAL_TEXT, /sell/);
    await waitOnScreen(page, SELL);
    await page.waitForTimeout(2000); // let the camera settle before aiming at the control
    await screenshot(page, "game-shop");
    await tapObject(page, SELL);
    await page.waitForFunction((p) => Number(window.dulcora.textOf(p)) > 0, MONEY, { timeout: 20000 });
    assert.deepEqual(session.errors, []);
  });

  test("the seller's window opens, buys a level with the money of the sale and closes", async () => {
    const { page } = session;
    await waitForText(page, TUTORIAL_TEXT, /upgrade window/);
    const window = ui(page, SELLER_WINDOW);
    assert.equal(await window.isVisible(), false);
    await tapObject(page, UPGRADE_SELLER);
    await window.waitFor({ state: "visible" });
    const level = ui(page, `${SELLER_WINDOW}/Level`);
    assert.equal(await level.innerText(), "Level 1");
    const money = Number(await textOf(page, MONEY));

    await ui(page, `${SELLER_WINDOW}/Buy`).click();
    await level.filter({ hasText: "Level 2" }).waitFor();
    assert.ok(Number(await textOf(page, MONEY)) < money, "the upgrade was paid for");
    await screenshot(page, "game-window");

    await ui(page, `${SELLER_WINDOW}/Close`).click();
    await window.waitFor({ state: "hidden" });
    assert.deepEqual(session.errors, []);
  });

  test("the tutorial ends with the checkout's manager, hired where the tutorial left the camera", async () => {
    const { page } = session;
    await ui(page, "/Ui/Tutorial/Next").click();
    await waitForText(page, TUTORIAL_TEXT, /manager/);
    await tapObject(page, HIRE_SELLER_MANAGER);
    await ui(page, `${MANAGER_WINDOW}/Buy`).click();
    // The finished tutorial closes the seller's windows and, a moment later, itself.
    await ui(page, MANAGER_WINDOW).waitFor({ state: "hidden" });
    await ui(page, "/Ui/Tutorial").waitFor({ state: "hidden", timeout: 15000 });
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

// On a save whose first start was a day ago, so its first reminder (three
// hours after that start) is due as the game starts again.
describe("reminders", { skip: !hasScene && "no game scene yet" }, () => {
  let dir;
  let game;
  before(async () => {
    dir = mkdtempSync(join(tmpdir(), "dulcora-reminders-"));
    const save = join(dir, "save.db");
    const d = new Date(Date.now() - 24 * 3600 * 1000);
    const p = (n) => String(n).padStart(2, "0");
    const dayAgo = `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}T${p(d.getHours())}:${p(d.getMinutes())}:00`;
    execFileSync(dulcoraBinary(), ["script", "--save", save, "--clock", dayAgo, "-"], { input: "start\nquit\n" });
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
});
