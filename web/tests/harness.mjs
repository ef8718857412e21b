// Starts `dulcora play` on a free port with a save of its own, and a headless
// Chromium (Debian's, never a downloaded one) to play it through the page.
//
// A test file shares one Chromium among its tests:
//   import { browser, hasScene, openPage, startGame, useBrowser } from "./harness.mjs";
//   useBrowser(hasScene);
//   test("…", { skip: !hasScene && "no game scene yet" }, async () => {
//     const game = await startGame();
//     try {
//       const { page, context, errors } = await openPage(browser, game.url);
//       …
//     } finally {
//       await game.stop();
//       game.cleanup();
//     }
//   });
import { spawn, execFileSync } from "node:child_process";
import { mkdtempSync, mkdirSync, rmSync, existsSync } from "node:fs";
import { createServer } from "node:net";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";
import assert from "node:assert/strict";
import { after, before } from "node:test";
import { chromium } from "playwright-core";

export const root = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..");
export const artifacts = join(root, "build", "web-artifacts");
// The game's own scene (scene/generate.py writes it); the tests that play the
// game are skipped without it.
export const hasScene = existsSync(join(root, "scene", "dulcora.json"));

export function dulcoraBinary() {
  const bin = process.env.DULCORA_BIN ?? join(root, "build", "default", "dulcora");
  if (!existsSync(bin)) throw new Error(`no dulcora program at ${bin}: build first (make build) or set DULCORA_BIN`);
  return bin;
}

// The program with the engine's demo components, which the example scene needs.
export function exampleBinary() {
  const bin = process.env.DULCORA_EXAMPLE_BIN ?? join(root, "build", "default", "dulcora_example");
  if (!existsSync(bin)) throw new Error(`no dulcora_example program at ${bin}: build first (make build) or set DULCORA_EXAMPLE_BIN`);
  return bin;
}

// DULCORA_CHROMIUM, else the first Chromium on PATH.
export function chromiumPath() {
  if (process.env.DULCORA_CHROMIUM) return process.env.DULCORA_CHROMIUM;
  for (const name of ["chromium", "chromium-browser", "google-chrome"]) {
    try {
      return execFileSync("which", [name], { encoding: "utf8" }).trim();
    } catch {
      // not this one
    }
  }
  throw new Error("no Chromium found: install Debian's chromium or set DULCORA_CHROMIUM");
}

function freePort() {
  return new Promise((done, fail) => {
    const s = createServer();
    s.once("error", fail);
    s.listen(0, "127.0.0.1", () => {
      const { port } = s.address();
      s.close(() => done(port));
    });
  });
}

// A running game on a free port (or the given one) with a save of its own
// (or the given one). The save survives stop(), so a test may start the game
// again on it; cleanup() removes it.
// `record`: the session is written down in DIR/session.jsonl (dulcora play --record).
export async function startGame({ scene, save, port, args = [], bin, record = false } = {}) {
  const dir = save ? dirname(save) : mkdtempSync(join(tmpdir(), "dulcora-web-"));
  const savePath = save ?? join(dir, "save.db");
  if (record) args = [...args, "--record", join(dir, "session.jsonl")];
  port ??= await freePort();
  const sceneArgs = scene ? ["--scene", resolve(root, scene)] : [];
  const child = spawn(bin ?? dulcoraBinary(), ["play", ...sceneArgs, "--save", savePath, "--port", String(port), ...args], {
    cwd: root,
    stdio: ["ignore", "pipe", "pipe"],
  });
  let output = "";
  child.stdout.on("data", (d) => (output += d));
  child.stderr.on("data", (d) => (output += d));
  const exited = new Promise((done) => child.once("exit", (code, signal) => done({ code, signal })));
  const url = `http://127.0.0.1:${port}/`;
  const deadline = Date.now() + 15000;
  for (;;) {
    if (child.exitCode !== null) throw new Error(`dulcora play ended at start:\n${output}`);
    try {
      const r = await fetch(url + "Date.php");
      if (r.ok) break;
    } catch {
      // not listening yet
    }
    if (Date.now() > deadline) throw new Error(`dulcora play did not answer:\n${output}`);
    await new Promise((r) => setTimeout(r, 100));
  }
  return {
    url,
    port,
    save: savePath,
    dir,
    output: () => output,
    // Ctrl-C as a person would stop it: the game quits and the save closes.
    async stop() {
      if (child.exitCode === null) child.kill("SIGINT");
      const result = await exited;
      return { ...result, output };
    },
    cleanup() {
      if (!save) rmSync(dir, { recursive: true, force: true });
    },
  };
}

// The Chromium this file's tests share, once useBrowser's hook has launched it.
export let browser;

// Launches the shared Chromium before the file's first test and closes it
// after its last. `when` false (or a function that answers false in the hook)
// launches none, for a file whose tests are all skipped.
export function useBrowser(when = true) {
  before(async () => {
    if (typeof when === "function" ? when() : when) browser = await launchBrowser();
  });
  after(async () => {
    await browser?.close();
    browser = undefined;
  });
}

export async function launchBrowser() {
  const args = ["--enable-unsafe-swiftshader", "--use-angle=swiftshader", "--autoplay-policy=no-user-gesture-required"];
  if (process.getuid?.() === 0) args.push("--no-sandbox");
  return chromium.launch({ executablePath: chromiumPath(), headless: true, args });
}

// A portrait phone-sized page that records console errors and page errors;
// `init` runs in the page before its own scripts, at every load.
export async function openPage(browser, url, viewport = { width: 432, height: 768 }, init) {
  const context = await browser.newContext({ viewport, deviceScaleFactor: 1 });
  if (init) await context.addInitScript(init);
  const page = await context.newPage();
  const errors = pageErrors(page);
  await page.goto(url);
  await waitForScene(page);
  return { page, context, errors };
}

// The page's console errors and uncaught errors from now on, as they come.
export function pageErrors(page) {
  const errors = [];
  page.on("console", (m) => {
    if (m.type() === "error") errors.push(m.text());
  });
  page.on("pageerror", (e) => errors.push(String(e)));
  return errors;
}

export async function waitForScene(page, run) {
  await page.waitForFunction(
    (r) => window.dulcora && window.dulcora.connected && window.dulcora.run > 0 && (r === undefined || window.dulcora.run >= r),
    run,
  );
}

// From now on, while the test plays, the world is drawn at a quarter of a
// pixel a CSS pixel and at most 20 times a second: the software
// rasteriser's frames of a whole phone screen at device scale 2 or 3, in a
// late game, were most of what the longest browser tests waited for (a pan
// across the world took a minute on two cores), and nothing they check
// depends on them but their pictures, which `screenshot` draws whole. (A
// test of a small screen in an early game gains nothing by it: each
// picture then costs a switch of the drawing's size.)
const LIGHT = { scale: 0.25, frameRate: 20 };
const drawnLightly = new WeakSet();
export async function drawLightly(page) {
  await page.evaluate(({ scale, frameRate }) => {
    window.dulcora.drawScale(scale);
    window.dulcora.frameRate(frameRate);
  }, LIGHT);
  drawnLightly.add(page);
}

// An interface element by its object path.
export function ui(page, path) {
  return page.locator(`.ui[data-path="${path}"]`);
}

// A tap through the canvas at the point where the object is drawn.
export async function tapObject(page, path) {
  const point = await page.evaluate((p) => window.dulcora.screenPointOf(p), path);
  if (!point) throw new Error(`${path} is not on screen`);
  await page.mouse.click(point.x, point.y);
}

// True once the object is drawn inside the page, clear of the HUD's bands
// (`bottom` pixels at the foot: the bottom HUD, by default).
export const onScreen = (page, path, bottom = 200) =>
  page.evaluate(
    ([p, b]) => {
      const q = window.dulcora.screenPointOf(p);
      return !!q && q.x > 20 && q.y > 120 && q.x < window.innerWidth - 20 && q.y < window.innerHeight - b;
    },
    [path, bottom],
  );

// Drags the world sideways until the object is on screen; a drag that
// carries it past the screen is followed by a shorter one back.
export async function panTo(page, path, direction = 1, bottom = 200) {
  const { width, height } = page.viewportSize();
  let reach = 0.6;
  for (let k = 0; k < 12 && !(await onScreen(page, path, bottom)); ++k) {
    const q = await page.evaluate((p) => window.dulcora.screenPointOf(p), path);
    if (q && (direction > 0 ? q.x < 20 : q.x > width - 20)) {
      direction = -direction;
      reach /= 2;
    }
    const from = { x: width * (direction > 0 ? 0.8 : 0.2), y: height * 0.45 };
    await page.mouse.move(from.x, from.y);
    await page.mouse.down();
    for (let s = 1; s <= 12; ++s) {
      await page.mouse.move(from.x - (direction * width * reach * s) / 12, from.y);
      await page.waitForTimeout(25);
    }
    await page.mouse.up();
    await page.waitForTimeout(600);
  }
  assert.ok(await onScreen(page, path, bottom), `${path} did not come on screen`);
}

// Taps an object in the world once the camera has come to rest and the
// object is what a tap there lands on.
export async function tapWhenStill(page, path) {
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

// The page as it shows, the world drawn whole for it (and lightly again
// after, where a test plays so).
export async function screenshot(page, name) {
  mkdirSync(artifacts, { recursive: true });
  const file = join(artifacts, `${name}.png`);
  // (A frame drawn whole before the picture is taken: the page's own frame
  // runs before the test's in it.)
  const light =
    drawnLightly.has(page) &&
    (await page.evaluate(() => {
      if (!window.dulcora) return false;
      window.dulcora.frameRate();
      window.dulcora.drawScale();
      return new Promise((done) => requestAnimationFrame(() => done(true)));
    }));
  await page.screenshot({ path: file });
  if (light) await drawLightly(page);
  return file;
}

// A local time as the driver's --clock takes it (2026-12-24T18:05:00).
export function localIso(d) {
  const p = (n) => String(n).padStart(2, "0");
  return `${d.getFullYear()}-${p(d.getMonth() + 1)}-${p(d.getDate())}T${p(d.getHours())}:${p(d.getMinutes())}:${p(d.getSeconds())}`;
}

// A save made by the headless driver from `store set` lines (and any other
// driver commands), for a test that starts the game somewhere other than at
// the beginning.
export function makeSave(path, commands) {
  execFileSync(dulcoraBinary(), ["script", "-", "--save", path], {
    cwd: root,
    input: [...commands, "start", "frames 2", "quit"].join("\n") + "\n",
    stdio: ["pipe", "ignore", "pipe"],
  });
  return path;
}

// A game well under way: every line bought and run by managers, every
// checkout open, the shop expanded, stock in the storages, the tutorial done.
export function lateGameCommands() {
  const set = (key, type, value) => `store set ${key} ${type} ${value}`;
  const lines = [set("TutorialDone", "int", 1), set("Tutorial", "int", 1), set("Arrow_Pointer", "int", 1)];
  lines.push(set("_level", "int", 14), set("_money", "string", 90000000), set("expandShopLevel", "int", 3));
  for (let n = 0; n < 5; ++n) {
    lines.push(set(`_openedFactoryLine${n}`, "int", 1), set(`${n}_lineAutomaticCreator`, "int", 1));
    lines.push(set(`_lineAutomatic${n}`, "int", 1), set(`_carAutomatic${n}`, "int", 1));
    lines.push(set(`${n}_itemLevel`, "int", 2), set(`storageLines${n}`, "int", 12));
  }
  for (let n = 0; n < 4; ++n) lines.push(set(`shopLinePreferens${n}`, "int", 1), set(`_sellingManager${n}`, "int", 1));
  lines.push(set("mainStorage0", "int", 60), set("mainStorageVolume0", "int", 200));
  return lines;
}
