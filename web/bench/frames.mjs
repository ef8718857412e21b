// The client's frame benchmark (not part of `make test`): a game well under
// way, on a phone-sized page (390×844, device scale 3) with the CPU
// throttled, played for a while with the camera panned back and forth.
// Prints frames per second (median), the longest frames, draw calls (and
// what took them, one by one, when they peaked) and the JavaScript heap at
// the start and the end.
//
//   node bench/frames.mjs [--seconds 60] [--throttle 4] [--scale 3]
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { lateGameCommands, launchBrowser, makeSave, startGame, waitForScene } from "../tests/harness.mjs";

const arg = (name, fallback) => {
  const i = process.argv.indexOf(`--${name}`);
  return i >= 0 ? Number(process.argv[i + 1]) : fallback;
};
const seconds = arg("seconds", 60);
const throttle = arg("throttle", 4);
const scale = arg("scale", 3);

const dir = mkdtempSync(join(tmpdir(), "dulcora-bench-"));
const save = makeSave(join(dir, "save.db"), lateGameCommands());
const game = await startGame({ save });
const browser = await launchBrowser();
try {
  const context = await browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: scale });
  await context.addInitScript(() => localStorage.setItem("dulcora.reminderOffer", "dismissed"));
  const page = await context.newPage();
  await page.goto(game.url);
  await waitForScene(page);
  await page.waitForTimeout(3000);
  const cdp = await context.newCDPSession(page);
  await cdp.send("Emulation.setCPUThrottlingRate", { rate: throttle });
  await cdp.send("HeapProfiler.collectGarbage");
  const heapStart = (await cdp.send("Runtime.getHeapUsage")).usedSize;
  // Frame times and draw calls, recorded in the page.
  await page.evaluate(() => {
    const w = window;
    w.__bench = { frames: [], calls: [], peak: [] };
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
  });
  // Play: pan across the factory and the shop and back, at a person's pace.
  const end = Date.now() + seconds * 1000;
  let direction = 1;
  while (Date.now() < end) {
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
    if (Math.random() < 0.25) direction = -direction;
  }
  const { frames, calls, peak } = await page.evaluate(() => {
    window.__bench.stop = true;
    return window.__bench;
  });
  await cdp.send("HeapProfiler.collectGarbage");
  const heapEnd = (await cdp.send("Runtime.getHeapUsage")).usedSize;
  const sorted = [...frames].sort((a, b) => a - b);
  const median = sorted[Math.floor(sorted.length / 2)];
  const callsSorted = [...calls].sort((a, b) => a - b);
  const result = {
    seconds,
    throttle,
    deviceScale: scale,
    frames: frames.length,
    medianFps: +(1000 / median).toFixed(1),
    p95FrameMs: +sorted[Math.floor(sorted.length * 0.95)].toFixed(1),
    longestFrameMs: +sorted[sorted.length - 1].toFixed(1),
    framesOver50ms: frames.filter((f) => f > 50).length,
    drawCallsMedian: callsSorted[Math.floor(callsSorted.length / 2)],
    drawCallsMax: callsSorted[callsSorted.length - 1],
    heapStartMB: +(heapStart / 1048576).toFixed(1),
    heapEndMB: +(heapEnd / 1048576).toFixed(1),
    drawnAtPeak: peak.map(({ what, calls }) => `${calls} ${what}`),
  };
  console.log(JSON.stringify(result, null, 1));
  await context.close();
} finally {
  await browser.close();
  await game.stop();
  game.cleanup();
  rmSync(dir, { recursive: true, force: true });
}
