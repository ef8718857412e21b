// The standalone game (make site): the game compiled to WebAssembly runs in
// the page's worker, served here by `dulcora play --site` as any static
// server would serve it, on a phone-sized touch screen.
import { test, describe, before, after } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { existsSync, mkdtempSync, readdirSync, readFileSync, rmSync, statSync } from "node:fs";
import { createServer, request } from "node:http";
import { networkInterfaces, tmpdir } from "node:os";
import { extname, join, resolve, sep } from "node:path";
import { browser, drawLightly, dulcoraBinary, root, screenshot, startGame, ui, useBrowser } from "./harness.mjs";

const SITE = join(root, "build", "site");
const MONEY = "/Ui/Hud/Money";
const MACHINE = "/Factory/Line0/Machine";
const LINE_STORAGE_COUNT = "/Factory/Line0/Storage/Count";
const TRUCK = "/Factory/Line0/Truck";
const SELL = "/Shop/Line0/Sell";
const TUTORIAL_TEXT = "/Ui/Tutorial/Text";
const UPGRADE_SELLER = "/Shop/Line0/UpgradeSeller";
const DAILY = "/Ui/Windows/Daily";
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
  await drawLightly(page);
}

// The page's and its worker's console lines are kept in `lines` (the game's
// log among them).
async function openPhone(context, url = game.url) {
  const page = await context.newPage();
  const errors = [];
  const lines = [];
  page.on("console", (m) => {
    lines.push(m.text());
    if (m.type() === "error") errors.push(m.text());
  });
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.goto(url);
  await waitForGame(page);
  return { page, errors, lines };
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
function nativeScript(save, lines, clock = "2026-12-23T10:00:00") {
  const out = execFileSync(dulcoraBinary(), ["script", "--save", save, "--clock", clock, "-"], {
    cwd: root,
    input: lines.join("\n") + "\n",
    encoding: "utf8",
  });
  return out.trim().split("\n").map((l) => JSON.parse(l));
}

// A file given to the settings' Import, which asks first.
async function importFile(page, file) {
  await page.getByRole("button", { name: "Settings" }).tap();
  const picked = page.waitForEvent("filechooser");
  await page.getByRole("button", { name: "Import a save" }).tap();
  await (await picked).setFiles(file);
  await page.getByRole("alertdialog", { name: "Play on this save?" }).getByRole("button", { name: "Import" }).tap();
}

// The local time a day ago, as the driver's --clock takes it.
function dayAgo() {
  const d = new Date(Date.now() - 24 * 3600 * 1000);
  const p = (n) => String(n).padStart(2, "0");
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}T${p(d.getHours())}:${p(d.getMinutes())}:00`;
}

// Waits until one of the console lines matches.
async function waitForLine(lines, pattern, timeout = 30000) {
  const deadline = Date.now() + timeout;
  while (!lines.some((l) => pattern.test(l))) {
    if (Date.now() > deadline) throw new Error(`no console line ${pattern} in:\n${lines.join("\n")}`);
    await new Promise((r) => setTimeout(r, 100));
  }
}

// build/site as any plain static web server serves it: its files and nothing
// else (no time server), each answer with the time in its Date header. The
// test sets that time with `site.date` (to play the days of the daily
// bonus); false sends no Date at all. On another address than the loopback
// one the page is not a secure context, as on a phone over plain HTTP.
async function staticSite(host = "127.0.0.1") {
  const types = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript",
    ".css": "text/css",
    ".wasm": "application/wasm",
    ".json": "application/json",
    ".webmanifest": "application/manifest+json",
    ".png": "image/png",
    ".svg": "image/svg+xml",
    ".woff2": "font/woff2",
  };
  const site = { date: null, url: "" };
  site.server = createServer((req, res) => {
    if (site.date === false) res.sendDate = false;
    else if (site.date) res.setHeader("Date", site.date.toUTCString());
    let path = "";
    try {
      path = decodeURIComponent(new URL(req.url, "http://site").pathname);
    } catch {
      // not a path: not found
    }
    const file = resolve(SITE, `.${path.endsWith("/") ? `${path}index.html` : path}`);
    if (!path || !file.startsWith(SITE + sep) || !existsSync(file) || !statSync(file).isFile()) {
      res.writeHead(404).end();
      return;
    }
    res.writeHead(200, { "Content-Type": types[extname(file)] ?? "application/octet-stream" });
    res.end(req.method === "HEAD" ? undefined : readFileSync(file));
  });
  await new Promise((done) => site.server.listen(0, host, done));
  site.url = `http://${host}:${site.server.address().port}/`;
  return site;
}

// The status a WebSocket handshake at `url` gets (101: accepted).
function upgradeStatus(url) {
  return new Promise((done, fail) => {
    const req = request(url, {
      headers: {
        Connection: "Upgrade",
        Upgrade: "websocket",
        "Sec-WebSocket-Version": "13",
        "Sec-WebSocket-Key": "dGhlIHNhbXBsZSBub25jZQ==",
        Origin: new URL(url).origin,
      },
    });
    req.on("response", (res) => {
      res.resume();
      done(res.statusCode);
    });
    req.on("upgrade", (res, socket) => {
      socket.destroy();
      done(101);
    });
    req.on("error", fail);
    req.end();
  });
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
    await page.getByRole("button", { name: "Settings" }).tap();
    await page.getByRole("button", { name: "Export the save" }).tap();
    const file = join(work, "exported.db");
    await (await download).saveAs(file);
    await page.getByRole("dialog", { name: "Settings" }).getByRole("button", { name: "Close" }).tap();
    assert.equal(readFileSync(file).subarray(0, 15).toString(), "SQLite format 3");
    const [text] = nativeScript(file, ["start", `text ${MONEY}`]);
    assert.equal(text.value, money);
  });

  test("a native save imports; a file that is no save is refused and the save kept", async () => {
    const { page } = session;
    const money = await textOf(page, MONEY);
    await importFile(page, join(root, "host", "tests", "scripts", "not-a-save.bin"));
    await page.getByRole("status").filter({ hasText: /That save was not taken/ }).waitFor();
    assert.equal(await textOf(page, MONEY), money);
    await page.getByRole("dialog", { name: "Settings" }).getByRole("button", { name: "Close" }).tap();

    const native = join(work, "native.db");
    const [shown] = nativeScript(native, ["start", "call /Systems/Wallet Wallet.SetMoney 4321", "frames 2", `text ${MONEY}`, "quit"]).slice(-1);
    await importFile(page, native);
    await ui(page, MONEY).filter({ hasText: new RegExp(`^${shown.value.replace(".", "\\.")}$`) }).waitFor({ timeout: 30000 });
    await page.reload();
    await waitForGame(page);
    await ui(page, MONEY).filter({ hasText: new RegExp(`^${shown.value.replace(".", "\\.")}$`) }).waitFor();
    assert.deepEqual(session.errors, []);
  });

  test("dulcora play --site only serves the site: no save of its own, no lock, no game socket", async () => {
    // The page played against this server all along; the game and its save were the browser's.
    assert.deepEqual(readdirSync(game.dir), []);
    assert.match(game.output(), /serving the standalone site/);
    assert.doesNotMatch(game.output(), /playing/);
    assert.equal(await upgradeStatus(`${game.url}ws`), 404);
    assert.equal((await fetch(`${game.url}Date.php`)).status, 200);
  });
});

describe("two tabs on one save", () => {
  test("a second tab waits while the first plays; taking the game over keeps every commit of the first", async () => {
    const context = await browser.newContext(PHONE);
    try {
      const first = await openPhone(context);
      const second = await context.newPage();
      await second.goto(game.url);
      const elsewhere = (page) => page.locator("#status").filter({ hasText: "The game is open in another tab." });
      await elsewhere(second).waitFor();
      await screenshot(second, "site-second-tab");
      assert.equal(await second.evaluate(() => window.dulcora.frame), 0, "the second tab runs no game");

      // The first tab plays on and saves.
      await ui(first.page, "/Ui/Tutorial/Next").tap();
      await waitForText(first.page, TUTORIAL_TEXT, /machine/);
      await tapUntil(first.page, MACHINE, (p) => Number(window.dulcora.textOf(p)) > 0, LINE_STORAGE_COUNT);
      const made = Number(await textOf(first.page, LINE_STORAGE_COUNT));
      await tapUntil(first.page, MACHINE, ([p, n]) => Number(window.dulcora.textOf(p)) > n, [LINE_STORAGE_COUNT, made]);
      const count = await textOf(first.page, LINE_STORAGE_COUNT);

      // Played here instead: the first tab quits and hands over what it had.
      await second.getByRole("button", { name: "Play here" }).tap();
      await waitForGame(second);
      await waitForText(second, LINE_STORAGE_COUNT, new RegExp(`^${count}$`));
      await elsewhere(first.page).waitFor();
      assert.equal(await first.page.evaluate(() => window.dulcora.connected), false);
      await screenshot(first.page, "site-handed-over");
      assert.deepEqual(first.errors, []);
    } finally {
      await context.close();
    }
  });

  // This machine's own address on its network, if it has one.
  const lan = Object.values(networkInterfaces())
    .flat()
    .find((a) => a.family === "IPv4" && !a.internal)?.address;
  test("over plain HTTP, without locks, the last tab started plays and the first writes nothing over it", { skip: !lan && "no network address" }, async () => {
    const site = await staticSite(lan);
    const context = await browser.newContext(PHONE);
    try {
      const first = await openPhone(context, site.url);
      assert.equal(await first.page.evaluate(() => isSecureContext || "locks" in navigator), false);
      await ui(first.page, "/Ui/Tutorial/Next").tap();
      await waitForText(first.page, TUTORIAL_TEXT, /machine/);
      await tapUntil(first.page, MACHINE, (p) => Number(window.dulcora.textOf(p)) > 0, LINE_STORAGE_COUNT);
      const made = await textOf(first.page, LINE_STORAGE_COUNT);
      await first.page.waitForTimeout(500);

      const second = await openPhone(context, site.url);
      await waitForText(second.page, LINE_STORAGE_COUNT, new RegExp(`^${made}$`));
      await first.page.locator("#status").filter({ hasText: "The game is open in another tab." }).waitFor();
      await tapUntil(second.page, MACHINE, ([p, n]) => Number(window.dulcora.textOf(p)) > n, [LINE_STORAGE_COUNT, Number(made)]);
      const count = await textOf(second.page, LINE_STORAGE_COUNT);
      // The first tab's game had stopped: what the second saved is what a reload finds.
      await second.page.waitForTimeout(1500);
      await second.page.reload();
      await waitForGame(second.page);
      await waitForText(second.page, LINE_STORAGE_COUNT, new RegExp(`^${count}$`));
      assert.deepEqual([...first.errors, ...second.errors], []);
    } finally {
      await context.close();
      site.server.close();
    }
  });
});

describe("the standalone game on a plain static server", () => {
  let site;
  before(async () => {
    site = await staticSite();
  });
  after(() => site?.server.close());

  test("the daily bonus counts the days by the site's own time, and without one counts nothing", async () => {
    const context = await browser.newContext(PHONE);
    try {
      const first = new Date(Date.UTC(2026, 11, 20, 8, 0, 0));
      site.date = first;
      const { page, errors, lines } = await openPhone(context, site.url);
      // The game's log has the time it was told, as a time server writes it.
      await waitForLine(lines, /^20-12-2026 08:00:00:AM$/);
      await ui(page, MONEY).filter({ hasText: /^0$/ }).waitFor();
      assert.ok(await ui(page, DAILY).isHidden(), "no window on the first day while the tutorial runs");

      // Twenty hours later by the site's clock: a bonus day is counted.
      site.date = new Date(first.getTime() + 20 * 3600 * 1000);
      await page.reload();
      await waitForGame(page);
      await waitForLine(lines, /^21-12-2026 04:00:00:AM$/);
      await ui(page, DAILY).waitFor({ state: "visible" });
      await screenshot(page, "site-daily-bonus");
      await ui(page, `${DAILY}/Close`).tap();
      // The second day's reward (the first day's would be 200).
      await ui(page, MONEY).filter({ hasText: /^800$/ }).waitFor();

      // A server that sends no time: the game's failure path, no day counted.
      site.date = false;
      await page.reload();
      await waitForGame(page);
      await waitForLine(lines, /^Ошибка .*no Date header/);
      await page.waitForTimeout(1000);
      assert.ok(await ui(page, DAILY).isHidden(), "no window without a time");
      await ui(page, MONEY).filter({ hasText: /^800$/ }).waitFor();
      assert.deepEqual(errors, []);
    } finally {
      site.date = null;
      await context.close();
    }
  });

  test("a save that cannot be written is shown, the game plays on, and it is saved once it can be", async () => {
    const context = await browser.newContext(PHONE);
    try {
      const { page } = await openPhone(context, site.url);
      const storageCount = () => textOf(page, LINE_STORAGE_COUNT).then(Number);
      // The browser's storage full for this site: every write fails.
      const cdp = await context.newCDPSession(page);
      const origin = new URL(site.url).origin;
      await cdp.send("Storage.overrideQuotaForOrigin", { origin, quotaSize: 1 });
      await ui(page, "/Ui/Tutorial/Next").tap();
      await waitForText(page, TUTORIAL_TEXT, /machine/);
      await tapUntil(page, MACHINE, (p) => Number(window.dulcora.textOf(p)) > 0, LINE_STORAGE_COUNT);
      const warning = page.locator(".save-warning");
      await warning.filter({ hasText: /^Your progress is not being saved: the browser's storage for this game is full/ }).waitFor();
      await screenshot(page, "site-storage-full");

      // The game goes on meanwhile.
      const made = await storageCount();
      await tapUntil(page, MACHINE, ([p, n]) => Number(window.dulcora.textOf(p)) > n, [LINE_STORAGE_COUNT, made]);
      assert.ok(await warning.isVisible());

      // Room again: the next try saves everything, and the warning goes.
      await cdp.send("Storage.overrideQuotaForOrigin", { origin });
      await warning.waitFor({ state: "hidden", timeout: 15000 });
      await page.waitForTimeout(1500);
      const kept = await storageCount();
      await page.reload();
      await waitForGame(page);
      await waitForText(page, LINE_STORAGE_COUNT, new RegExp(`^${kept}$`));
      assert.ok(kept > made);
    } finally {
      await context.close();
    }
  });

  test("a reminder due while the game is hidden comes through the service worker where the page may show none", async () => {
    // As Chrome on Android: notifications allowed, but only a service worker may show them.
    const phone = await browser.newContext(PHONE);
    await phone.addInitScript(() => {
      window.stub = { shown: [] };
      window.Notification = class {
        static permission = "granted";
        constructor() {
          throw new TypeError("Illegal constructor");
        }
      };
      ServiceWorkerRegistration.prototype.showNotification = async function (title, options) {
        window.stub.shown.push({ title, body: options.body });
      };
      // The tab goes to the background once the game is up.
      Object.defineProperty(document, "hidden", { get: () => window.stub.hidden === true });
    });
    try {
      const { page, errors } = await openPhone(phone, site.url);
      await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 20000 });
      await page.evaluate(() => (window.stub.hidden = true));
      // A save first played a day ago: its first reminder is due as it starts.
      const old = join(work, "day-old.db");
      nativeScript(old, ["start", `text ${MONEY}`, "quit"], dayAgo());
      await importFile(page, old);
      await page.waitForFunction(() => window.stub.shown.length > 0, null, { timeout: 30000 });
      assert.deepEqual(await page.evaluate(() => window.stub.shown), [
        { title: "We have prepared a gift for you!", body: "Visit your store to get a cool gift." },
      ]);
      assert.equal(await page.locator(".toast").count(), 0);
      assert.deepEqual(errors, []);
    } finally {
      await phone.close();
    }
  });
});
