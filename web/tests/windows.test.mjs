// Every window the game opens passes axe (no serious or critical WCAG 2 A/AA
// fault) with the page's own reports on it: the daily bonus, the offline
// earnings with their report and question, the line's machine, truck and
// hiring windows, the main storage's, the shop's seller, manager and
// expansion windows, and the level's rewards.
import { test } from "node:test";
import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readFileSync, rmSync } from "node:fs";
import { createRequire } from "node:module";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { browser, dulcoraBinary, hasScene, localIso, makeSave, openPage, panTo, screenshot, startGame, tapObject, tapWhenStill, ui, useBrowser } from "./harness.mjs";

const axeSource = readFileSync(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

useBrowser(hasScene);

async function violations(page) {
  return page.evaluate(async () => {
    const r = await window.axe.run(document, { runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21aa"] } });
    return r.violations
      .filter((v) => v.impact === "serious" || v.impact === "critical")
      .map((v) => ({ id: v.id, nodes: v.nodes.slice(0, 3).map((n) => `${n.target.join(" ")}: ${n.failureSummary}`) }));
  });
}

// Taps the "×" a window's close button wears in the window's top right
// corner, once it is inside the window's corner and on top there.
async function tapCornerClose(page, window) {
  const corner = await page.evaluate((path) => {
    const close = document.querySelector(`.ui[data-path="${path}/Close"]`);
    const frame = document.querySelector(`.ui[data-path="${path}"]`).getBoundingClientRect();
    const at = close.getBoundingClientRect();
    const style = getComputedStyle(close, "::after");
    const size = parseFloat(style.width);
    const x = at.left + parseFloat(style.left) + size / 2;
    const y = at.top + parseFloat(style.top) + size / 2;
    return { x, y, size, frame: { right: frame.right, top: frame.top }, topmost: document.elementFromPoint(x, y) === close };
  }, window);
  assert.ok(corner.size >= 36, `the corner close is a finger's breadth (${corner.size} px)`);
  assert.ok(Math.abs(corner.x - corner.frame.right) < corner.size && Math.abs(corner.y - corner.frame.top) < corner.size, `the "×" sits at ${window}'s corner: ${JSON.stringify(corner)}`);
  assert.ok(corner.topmost, `the "×" of ${window} is on top where it shows`);
  await page.mouse.click(corner.x, corner.y);
}

test("windows: daily, offline and the line's upgrade windows pass axe", { skip: !hasScene && "no game scene yet" }, async () => {
  const dir = mkdtempSync(join(tmpdir(), "dulcora-windows-"));
  const save = join(dir, "save.db");
  // The tutorial done, the managers of checkout 0 and line 0, closed an hour and a half ago.
  const closed = localIso(new Date(Date.now() - 90 * 60 * 1000));
  execFileSync(dulcoraBinary(), ["script", "--save", save, "--clock", closed, "-"], {
    input: ["store set TutorialDone int 1", "store set _sellingManager0 int 1", "store set _lineAutomatic0 int 1", "start", "quit", ""].join("\n"),
  });
  const game = await startGame({ save });
  try {
    const { page, context, errors } = await openPage(browser, game.url, undefined, axeSource);
    const seen = {};
    await ui(page, "/Ui/Windows/Daily").waitFor({ state: "visible", timeout: 15000 });
    seen.daily = await violations(page);
    await ui(page, "/Ui/Windows/Daily/Close").click();

    await ui(page, "/Ui/OfflineButton").click();
    await page.locator(".away-report").waitFor({ state: "visible" });
    seen.offline = await violations(page);
    await ui(page, "/Ui/Windows/Offline/Close").click();
    const ask = page.getByRole("alertdialog");
    await ask.waitFor();
    seen.forfeit = await violations(page);
    await ask.getByRole("button", { name: "Keep it" }).click();
    await ui(page, "/Ui/Windows/Offline/Collect").click();
    await ui(page, "/Ui/Windows/Offline").waitFor({ state: "hidden" });

    // The line's own signs, tapped in the world where the camera shows them.
    await page.waitForTimeout(1500);
    for (const [sign, window] of [
      ["/Factory/Line0/UpgradeMachine", "/Ui/Windows/Factory"],
      ["/Factory/Line0/Truck/Upgrade", "/Ui/Windows/Truck"],
    ]) {
      await tapObject(page, sign);
      await ui(page, window).waitFor({ state: "visible" });
      await page.waitForTimeout(700); // the window's opening settles
      seen[window] = await violations(page);
      await screenshot(page, `window-${window.split("/").pop()}`);
      if (window.endsWith("Factory")) await page.keyboard.press("Escape");
      else await tapCornerClose(page, window);
      await ui(page, window).waitFor({ state: "hidden" });
    }
    for (const [where, found] of Object.entries(seen)) assert.deepEqual(found, [], `${where}: ${JSON.stringify(found, null, 1)}`);
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await game.stop();
    rmSync(dir, { recursive: true, force: true });
  }
});

test("windows: hiring, the main storage, the shop's windows and the level's rewards pass axe", { skip: !hasScene && "no game scene yet" }, async () => {
  const dir = mkdtempSync(join(tmpdir(), "dulcora-windows-"));
  // The tutorial done, nobody hired, money for everything and experience
  // enough for level 4, whose reward has a window of its own.
  const save = makeSave(join(dir, "save.db"), [
    "store set TutorialDone int 1",
    "store set Tutorial int 1",
    "store set Arrow_Pointer int 1",
    "store set _level int 3",
    "store set _money string 90000000",
    "store set _currLevelExp string 999999999999",
  ]);
  const game = await startGame({ save });
  try {
    const { page, context, errors } = await openPage(browser, game.url, undefined, axeSource);
    const seen = {};
    const daily = ui(page, "/Ui/Windows/Daily");
    await page.waitForTimeout(1500);
    if (await daily.isVisible()) {
      await ui(page, "/Ui/Windows/Daily/Close").click();
      await daily.waitFor({ state: "hidden" });
    }
    const check = async (window, open) => {
      await open();
      await ui(page, window).waitFor({ state: "visible" });
      await page.waitForTimeout(700); // the window's opening settles
      seen[window] = await violations(page);
      await screenshot(page, `window-${window.split("/").pop()}`);
    };
    const closed = async (window) => {
      await page.keyboard.press("Escape");
      await ui(page, window).waitFor({ state: "hidden" });
    };

    await check("/Ui/Windows/HireFactory", () => tapWhenStill(page, "/Factory/Line0/Storage/HireButton"));
    await closed("/Ui/Windows/HireFactory");

    // The level-up's message, which goes by itself, and level 4's reward.
    const levelUp = ui(page, "/Ui/Hud/LevelUp");
    await levelUp.waitFor({ state: "visible" });
    await levelUp.click();
    await ui(page, "/Ui/Windows/AllReward").waitFor({ state: "visible" });
    seen["/Ui/Windows/AllReward"] = await violations(page);
    await ui(page, "/Ui/Windows/AllReward").waitFor({ state: "hidden" });
    await check("/Ui/Windows/Reward", async () => undefined);
    await ui(page, "/Ui/Windows/Reward/Claim").click();
    await ui(page, "/Ui/Windows/Reward").waitFor({ state: "hidden" });

    // The expansion's sign stands low on the screen, above the bottom HUD.
    for (const [sign, window, bottom] of [
      ["/Logistics/MainStorage/Upgrade", "/Ui/Windows/MainStorage", 200],
      ["/Shop/Line0/UpgradeSeller", "/Ui/Windows/Seller", 200],
      ["/Shop/Line0/HireManager", "/Ui/Windows/ShopManager", 200],
      ["/Shop/ExpandButton", "/Ui/Windows/Expand", 120],
    ]) {
      await panTo(page, sign, 1, bottom);
      await check(window, () => tapWhenStill(page, sign));
      await closed(window);
    }
    for (const [where, found] of Object.entries(seen)) assert.deepEqual(found, [], `${where}: ${JSON.stringify(found, null, 1)}`);
    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    await game.stop();
    rmSync(dir, { recursive: true, force: true });
  }
});
