// A browser session recorded with `dulcora play --record` and played again
// headless by `dulcora replay`: the same inputs at the same frames bring the
// game to the same state, and a recording that is changed does not.
import { test } from "node:test";
import assert from "node:assert/strict";
import { spawnSync } from "node:child_process";
import { copyFileSync, mkdirSync, readFileSync, writeFileSync } from "node:fs";
import { join } from "node:path";
import {
  artifacts,
  browser,
  dulcoraBinary,
  hasScene,
  openPage,
  root,
  screenshot,
  startGame,
  tapObject,
  ui,
  useBrowser,
  waitForScene,
} from "./harness.mjs";

const MACHINE = "/Factory/Line0/Machine";
const LINE_STORAGE_COUNT = "/Factory/Line0/Storage/Count";
const TRUCK = "/Factory/Line0/Truck";
const TUTORIAL_TEXT = "/Ui/Tutorial/Text";

useBrowser(hasScene);

const textOf = (page, path) => page.evaluate((p) => window.dulcora.textOf(p), path);

function replay(file) {
  const run = spawnSync(dulcoraBinary(), ["replay", file], { cwd: root, encoding: "utf8", timeout: 120000 });
  return { code: run.status, out: run.stdout + run.stderr };
}

test("a recorded browser session replays to the same state, and a changed one is caught", { skip: !hasScene && "no game scene yet" }, async () => {
  const game = await startGame({ args: ["--checksum-every", "30"], record: true });
  const recording = join(game.dir, "session.jsonl");
  let stopped;
  try {
    const { page, context, errors } = await openPage(browser, game.url);
    await ui(page, "/Ui/Tutorial/Next").click();
    await page.waitForFunction((p) => /machine/i.test(window.dulcora.textOf(p) ?? ""), TUTORIAL_TEXT);
    await tapObject(page, MACHINE);
    await page.waitForFunction((p) => Number(window.dulcora.textOf(p)) > 0, LINE_STORAGE_COUNT, { timeout: 20000 });
    await page.waitForFunction((p) => /truck/i.test(window.dulcora.textOf(p) ?? ""), TUTORIAL_TEXT, { timeout: 20000 });
    await tapObject(page, TRUCK);
    await page.waitForFunction((p) => Number(window.dulcora.textOf(p)) > 0, `${TRUCK}/Load`);
    // A reload is the application opened again: a new run on the same save.
    const run = await page.evaluate(() => window.dulcora.run);
    await page.reload();
    await waitForScene(page, run + 1);
    await page.waitForTimeout(500);
    await screenshot(page, "replay-recorded");
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    stopped = await game.stop();
  }
  try {
    assert.equal(stopped.code, 0, stopped.output);
    // Kept beside the screenshots, to replay by hand when this fails.
    mkdirSync(artifacts, { recursive: true });
    copyFileSync(recording, join(artifacts, "replay-session.jsonl"));
    const lines = readFileSync(recording, "utf8").trim().split("\n").map((l) => JSON.parse(l));
    assert.equal(lines[0].format, "dulcora-recording");
    assert.ok(lines.some((l) => "tap" in l) && lines.some((l) => "restart" in l), "the taps and the new run are in it");
    const end = lines.at(-1);
    assert.ok(end.end && end.frame > 60, `it ends with a checksum after some frames: ${JSON.stringify(end)}`);

    const same = replay(recording);
    assert.equal(same.code, 0, same.out);
    assert.match(same.out, new RegExp(`reproduced: ${end.frame} frames, state ${end.end}`));

    // Without the tap on the truck the run goes otherwise from the next checksum on.
    const truckTap = lines.findLastIndex((l, i) => "tap" in l && i < lines.findIndex((m) => "restart" in m));
    const changed = join(game.dir, "changed.jsonl");
    writeFileSync(changed, lines.filter((_, i) => i !== truckTap).map((l) => JSON.stringify(l)).join("\n") + "\n");
    const other = replay(changed);
    assert.equal(other.code, 1, other.out);
    assert.match(other.out, /the run differs from frame \d+/);
  } finally {
    game.cleanup();
  }
});
