// The standalone site's figures (not part of `make test`): its size on the
// wire (each file gzip- and brotli-compressed, as a web server sends it), the
// time from navigation to the first drawn frame on a phone-sized page with the
// CPU throttled, first visit and a reload from the service worker, and the
// commit latency of the browser's save (one IndexedDB transaction of a save
// and its log, durability "strict", as the game's worker writes it).
//
//   node bench/site.mjs [--throttle 4] [--runs 5] [--commits 200]
import { readdirSync, readFileSync, statSync } from "node:fs";
import { join, relative } from "node:path";
import { brotliCompressSync, gzipSync } from "node:zlib";
import { launchBrowser, root, startGame } from "../tests/harness.mjs";

const arg = (name, fallback) => {
  const i = process.argv.indexOf(`--${name}`);
  return i >= 0 ? Number(process.argv[i + 1]) : fallback;
};
const throttle = arg("throttle", 4);
const runs = arg("runs", 5);
const commits = arg("commits", 200);
const SITE = join(root, "build", "site");
const PHONE = { viewport: { width: 390, height: 844 }, deviceScaleFactor: 3, isMobile: true, hasTouch: true };

const files = (dir) => readdirSync(dir).flatMap((n) => (statSync(join(dir, n)).isDirectory() ? files(join(dir, n)) : [join(dir, n)]));
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const pct = (xs, p) => [...xs].sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * p))];
const mb = (n) => `${(n / 1e6).toFixed(2)} MB`;

let raw = 0, gz = 0, br = 0;
for (const f of files(SITE)) {
  if (f.endsWith(".map")) continue;
  const bytes = readFileSync(f);
  raw += bytes.length;
  gz += gzipSync(bytes, { level: 9 }).length;
  br += brotliCompressSync(bytes).length;
  if (bytes.length > 100000) console.log(`  ${relative(SITE, f)}: ${mb(bytes.length)}, gzip ${mb(gzipSync(bytes, { level: 9 }).length)}`);
}
console.log(`site: ${mb(raw)}; gzip ${mb(gz)}; brotli ${mb(br)}`);

const game = await startGame({ args: ["--site"] });
const browser = await launchBrowser();
// The first frame the page draws with the game's scene in it, in ms since
// navigation: the page marks it once that frame's drawing is done.
const firstFrame = async (page) => {
  await page.waitForFunction(() => performance.getEntriesByName("dulcora:first-frame").length > 0, null, { timeout: 60000 });
  return page.evaluate(() => performance.getEntriesByName("dulcora:first-frame")[0].startTime);
};
try {
  const cold = [], warm = [];
  for (let r = 0; r < runs; ++r) {
    const context = await browser.newContext(PHONE);
    const page = await context.newPage();
    const cdp = await context.newCDPSession(page);
    await cdp.send("Emulation.setCPUThrottlingRate", { rate: throttle });
    await page.goto(game.url);
    cold.push(await firstFrame(page));
    await page.waitForFunction(() => navigator.serviceWorker.controller !== null, null, { timeout: 60000 });
    await page.reload();
    warm.push(await firstFrame(page));
    if (r === runs - 1) {
      await cdp.send("Emulation.setCPUThrottlingRate", { rate: 1 });
      const times = await page.evaluate(async (n) => {
        const db = await new Promise((ok, no) => {
          const q = indexedDB.open("dulcora-bench", 1);
          q.onupgradeneeded = () => q.result.createObjectStore("save");
          q.onsuccess = () => ok(q.result);
          q.onerror = () => no(q.error);
        });
        const out = [];
        for (let i = 0; i < n; ++i) {
          const files = { db: new Uint8Array(16384).fill(i & 255), wal: new Uint8Array(8 * 4120).fill(i & 255) };
          const t0 = performance.now();
          await new Promise((ok, no) => {
            const tx = db.transaction("save", "readwrite", { durability: "strict" });
            tx.objectStore("save").put(files, "current");
            tx.oncomplete = ok;
            tx.onabort = tx.onerror = () => no(tx.error);
          });
          out.push(performance.now() - t0);
        }
        return out;
      }, commits);
      console.log(`commit (16 KiB save, 33 KiB log, strict): median ${median(times).toFixed(1)} ms, 90th ${pct(times, 0.9).toFixed(1)} ms, max ${Math.max(...times).toFixed(1)} ms`);
    }
    await context.close();
  }
  console.log(`first drawn frame at ${throttle}x throttle: first visit median ${median(cold).toFixed(0)} ms (${cold.map((x) => x.toFixed(0)).join(", ")}); from the service worker median ${median(warm).toFixed(0)} ms (${warm.map((x) => x.toFixed(0)).join(", ")})`);
} finally {
  await browser.close();
  await game.stop();
  game.cleanup();
}
