// The client's frame benchmark (not part of `make test`): a game well under
// way, on a phone-sized page (390×844, device scale 3) with the CPU
// throttled, played for a while with the camera panned back and forth (the
// daily bonus's window closed first: it holds the view still).
// Prints how many pans moved the view, frames per second (median), the longest frames, the page's own
// script time a frame (median, 95th percentile, longest), the tasks over
// 50 ms, draw calls (and what took them, one by one, when they peaked), the
// frames that drew the key light's shadow map anew, and
// the JavaScript heap after a forced collection, at the start, every minute
// and at the end. Without a GPU the frame rate is the software rasteriser's;
// the script time, the long tasks, the draw calls and the heap carry over.
//
//   node bench/frames.mjs [--seconds 60] [--throttle 4] [--scale 3]   (--seconds 600 for the heap; --profile FILE)
//   --promoted samples the garbage that outlived the young generation (what
//   the old generation's collections, the page's longest pauses, are made
//   of): megabytes a minute and the functions that made most of it.
//   --web DIR plays another build of the client (two builds compared on the same load).
//   --msaa off draws without multisampling (SwiftShader's fixed cost of it
//   holds the rate near 30 fps however little is drawn).
//   --draw-scale R draws the world at R pixels a CSS pixel (0.125: the software
//   rasteriser then has little to do, and the frames a second are the page's own
//   work's; the page's own script a frame is the same either way).
import { mkdtempSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { lateGameCommands, launchBrowser, makeSave, startGame, ui, waitForScene } from "../tests/harness.mjs";

const arg = (name, fallback) => {
  const i = process.argv.indexOf(`--${name}`);
  return i >= 0 ? Number(process.argv[i + 1]) : fallback;
};
const seconds = arg("seconds", 60);
const throttle = arg("throttle", 4);
const scale = arg("scale", 3);
// --profile FILE: the page's CPU profile of the play, for DevTools.
const option = (name) => (process.argv.includes(`--${name}`) ? process.argv[process.argv.indexOf(`--${name}`) + 1] : undefined);
const profile = option("profile");
const web = option("web");
const drawScale = arg("draw-scale", 0);

// The sampled allocations that outlived a young collection, by the function
// that made them (the benchmark's own reads of the page left out).
function promotedBy(sampled) {
  const by = new Map();
  let total = 0;
  const walk = (node, ours) => {
    const f = node.callFrame;
    const mine = ours && !/serialize|evaluate/i.test(f.functionName) && !f.url.includes("playwright");
    if (node.selfSize && mine) {
      const what = `${f.functionName || "(anonymous)"} ${f.url.split("/").pop()}:${f.lineNumber + 1}`;
      by.set(what, (by.get(what) ?? 0) + node.selfSize);
      total += node.selfSize;
    }
    for (const child of node.children) walk(child, mine);
  };
  walk(sampled.head, true);
  return { total, top: [...by].sort((a, b) => b[1] - a[1]).slice(0, 8) };
}

const dir = mkdtempSync(join(tmpdir(), "dulcora-bench-"));
const save = makeSave(join(dir, "save.db"), lateGameCommands());
const game = await startGame({ save, args: web ? ["--web", web] : [] });
const browser = await launchBrowser();
try {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: scale });
  await context.addInitScript(() => localStorage.setItem("dulcora.reminderOffer", "dismissed"));
  // --msaa off: the world's drawing without multisampling. SwiftShader pays
  // about a frame's time at 60 fps for it whatever the size drawn (a phone's
  // tiled GPU resolves it almost free), so with it the rate measured here is
  // the rasteriser's; without it, the page's own.
  if (option("msaa") === "off") {
    await context.addInitScript(() => {
      const made = HTMLCanvasElement.prototype.getContext;
      HTMLCanvasElement.prototype.getContext = function (kind, attributes) {
        return made.call(this, kind, kind.startsWith("webgl") ? { ...attributes, antialias: false } : attributes);
      };
    });
  }
  const page = await context.newPage();
  await page.goto(game.url);
  await waitForScene(page);
  // A day without a daily bonus opens its window first, and a window holds
  // the view still: it is closed, or the pans below would pan nothing.
  const daily = ui(page, "/Ui/Windows/Daily/Close");
  await daily.waitFor({ state: "visible", timeout: 15000 }).catch(() => undefined);
  if (await daily.isVisible()) {
    await daily.click();
    await ui(page, "/Ui/Windows/Daily").waitFor({ state: "hidden" });
  }
  // What the page draws with (the software rasteriser decides the frame rate).
  const gpu = await page.evaluate(() => {
    const gl = document.createElement("canvas").getContext("webgl2");
    const info = gl?.getExtension("WEBGL_debug_renderer_info");
    return info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : "unknown";
  });
  const cameraAt = () => page.evaluate(() => window.dulcora.screenPointOf("/Logistics/MainStorage"));
  if (drawScale > 0) await page.evaluate((r) => window.dulcora.drawScale(r), drawScale);
  await page.waitForTimeout(3000);
  const cdp = await context.newCDPSession(page);
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: throttle });
  await cdp.send("Performance.enable");
  // The heap after a forced collection, and when it was taken (the
  // collection is a long task of its own, not the client's).
  const collections = [];
  const heapNow = async () => {
    const from = await page.evaluate(() => performance.now());
    await cdp.send("HeapProfiler.collectGarbage");
    const used = (await cdp.send("Runtime.getHeapUsage")).usedSize;
    collections.push({ from, to: await page.evaluate(() => performance.now()) });
    return +(used / 1048576).toFixed(2);
  };
  const metric = async (name) => (await cdp.send("Performance.getMetrics")).metrics.find((m) => m.name === name)?.value ?? 0;
  const heap = [{ at: 0, mb: await heapNow() }];
  const promoted = process.argv.includes("--promoted");
  if (promoted) {
    await cdp.send("HeapProfiler.enable");
    await cdp.send("HeapProfiler.startSampling", { samplingInterval: 16384, includeObjectsCollectedByMajorGC: true });
  }
  if (profile) {
    await cdp.send("Profiler.enable");
    await cdp.send("Profiler.start");
  }
  const scriptStart = await metric("ScriptDuration");
  const shadowsBefore = await page.evaluate(() => window.dulcora.stats().shadowDraws ?? 0);
  // Frame times, draw calls and tasks over 50 ms, recorded in the page and
  // taken every few seconds (so the recording does not grow the heap).
  await page.evaluate(() => {
    const w = window;
    w.__bench = { frames: [], calls: [], peak: [], long: [] };
    new PerformanceObserver((list) => {
      for (const e of list.getEntries()) w.__bench.long.push({ start: e.startTime, ms: e.duration });
    }).observe({ type: "longtask" });
    let last = performance.now();
    let most = 0;
    const step = (now) => {
      w.__bench.frames.push(now - last);
      const calls = w.dulcora.stats().calls;
      w.__bench.calls.push(calls);
      // What was drawn one by one when the calls peaked (the view is still the frame's).
      if (calls > most) {
        most = calls;
        w.__bench.peak = w.dulcora.drawnOneByOne().slice(0, 15);
      }
      last = now;
      if (!w.__bench.stop) requestAnimationFrame(step);
    };
    requestAnimationFrame(step);
    w.dulcora.measureWork(true);
  });
  const frames = [];
  const calls = [];
  const work = [];
  const messages = [];
  const callbacks = [];
  const longTasks = [];
  let peak = [];
  const take = async () => {
    const got = await page.evaluate(() => {
      const b = window.__bench;
      const taken = { frames: b.frames, calls: b.calls, peak: b.peak, long: b.long, work: window.dulcora.takeWork() };
      b.frames = [];
      b.calls = [];
      b.long = [];
      return taken;
    });
    frames.push(...got.frames);
    calls.push(...got.calls);
    work.push(...got.work.frames.map((f, i) => f + got.work.messages[i]));
    messages.push(...got.work.messages);
    callbacks.push(...got.work.frames);
    longTasks.push(...got.long);
    peak = got.peak;
  };
  // Play: pan across the factory and the shop and back, at a person's pace;
  // the heap is weighed every minute.
  const began = Date.now();
  const end = began + seconds * 1000;
  let nextTake = began + 5000;
  let nextHeap = began + 60000;
  let direction = 1;
  let pans = 0;
  let pansMoved = 0;
  while (Date.now() < end) {
    const before = await cameraAt();
    const y = 380;
    const x0 = direction > 0 ? 320 : 70;
    await page.mouse.move(x0, y);
    await page.mouse.down();
    for (let s = 1; s <= 10; ++s) {
      await page.mouse.move(x0 - direction * 25 * s, y);
      await page.waitForTimeout(40);
    }
    await page.mouse.up();
    await page.waitForTimeout(1500);
    const after = await cameraAt();
    ++pans;
    if (before && after && Math.abs(after.x - before.x) > 20) ++pansMoved;
    if (Math.random() < 0.25) direction = -direction;
    if (Date.now() >= nextTake) {
      await take();
      nextTake += 5000;
    }
    if (Date.now() >= nextHeap && Date.now() < end - 5000) {
      heap.push({ at: Math.round((Date.now() - began) / 1000), mb: await heapNow() });
      nextHeap += 60000;
    }
  }
  await take();
  await page.evaluate(() => {
    window.__bench.stop = true;
    window.dulcora.measureWork(false);
  });
  const scriptSeconds = (await metric("ScriptDuration")) - scriptStart;
  const shadowDraws = (await page.evaluate(() => window.dulcora.stats().shadowDraws ?? 0)) - shadowsBefore;
  if (profile) writeFileSync(profile, JSON.stringify((await cdp.send("Profiler.stop")).profile));
  const garbage = promoted ? promotedBy((await cdp.send("HeapProfiler.stopSampling")).profile) : undefined;
  heap.push({ at: seconds, mb: await heapNow() });
  const sortedOf = (list) => [...list].sort((a, b) => a - b);
  const at = (sorted, share) => sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * share))];
  const ms = (v) => +v.toFixed(2);
  const sorted = sortedOf(frames);
  const median = at(sorted, 0.5);
  const callsSorted = sortedOf(calls);
  const workSorted = sortedOf(work);
  const messagesSorted = sortedOf(messages);
  const callbacksSorted = sortedOf(callbacks);
  // Long tasks while the benchmark forced a collection are its own.
  const forced = (t) => collections.some((c) => t.start + t.ms >= c.from && t.start <= c.to);
  const clientLong = longTasks.filter((t) => !forced(t));
  const result = {
    seconds,
    throttle,
    deviceScale: scale,
    ...(drawScale > 0 ? { drawScale } : {}),
    gpu,
    msaa: option("msaa") !== "off",
    // Pans that moved the view (a window left open would hold it still).
    pans: `${pansMoved} of ${pans} moved the view`,
    frames: frames.length,
    medianFps: +(1000 / median).toFixed(1),
    p95FrameMs: ms(at(sorted, 0.95)),
    longestFrameMs: ms(sorted[sorted.length - 1]),
    framesOver50ms: frames.filter((f) => f > 50).length,
    // The page's own script per frame: the frame's callback and the
    // messages handled before it (what a phone's CPU runs; the drawing
    // itself is the GPU's, here the software rasteriser's).
    scriptMsMedian: ms(at(workSorted, 0.5)),
    scriptMsP95: ms(at(workSorted, 0.95)),
    scriptMsLongest: ms(workSorted[workSorted.length - 1]),
    messagesMsMedian: ms(at(messagesSorted, 0.5)),
    // The frame's callback alone (the world's render and the juice): what
    // a frame costs however many messages came before it.
    callbackMsMedian: ms(at(callbacksSorted, 0.5)),
    callbackMsP95: ms(at(callbacksSorted, 0.95)),
    callbackMsLongest: ms(callbacksSorted[callbacksSorted.length - 1]),
    messagesMsLongest: ms(messagesSorted[messagesSorted.length - 1]),
    framesScriptOver16ms: work.filter((w) => w > 16.7).length,
    // All the page's script (Chromium's count), a frame on average; and the
    // share of the play's time the client's own work and all script took
    // (where the frames are few, as with a software rasteriser, a frame
    // gathers many messages: the share says what a phone's CPU would carry).
    allScriptMsPerFrame: ms((scriptSeconds * 1000) / Math.max(1, frames.length)),
    clientWorkShare: +(work.reduce((a, b) => a + b, 0) / (seconds * 1000)).toFixed(3),
    allScriptShare: +(scriptSeconds / seconds).toFixed(3),
    longTasksOver50ms: clientLong.length,
    longestTaskMs: clientLong.length ? ms(Math.max(...clientLong.map((t) => t.ms))) : 0,
    drawCallsMedian: at(callsSorted, 0.5),
    // Frames that drew the key light's shadow map anew (it is kept while
    // nothing that casts into it moves).
    shadowMapFrames: shadowDraws,
    drawCallsMax: callsSorted[callsSorted.length - 1],
    heapMB: heap.map(({ at, mb }) => `${at}s ${mb}`),
    drawnAtPeak: peak.map(({ what, calls }) => `${calls} ${what}`),
    ...(garbage
      ? {
          promotedMBPerMinute: +((garbage.total / 1048576) * (60 / seconds)).toFixed(2),
          promotedBy: garbage.top.map(([what, bytes]) => `${(bytes / 1048576).toFixed(2)} MB ${what}`),
        }
      : {}),
  };
  console.log(JSON.stringify(result, null, 1));
  await context.close();
} finally {
  await browser.close();
  await game.stop();
  game.cleanup();
  rmSync(dir, { recursive: true, force: true });
}
