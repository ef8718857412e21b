// The example scene played in headless Chromium through the real page: the
// canvas, the interface, a reload, a server restart.
import { test } from "node:test";
import assert from "node:assert/strict";
import { browser, exampleBinary, openPage, screenshot, startGame, tapObject, ui, useBrowser, waitForScene } from "./harness.mjs";

const scene = "scene/example/example.json";
useBrowser();

const label = (page) => ui(page, "/Ui/CounterLabel");

test("a tap on the canvas and a button press change the game, and a reload shows the same state", async () => {
  const game = await startGame({ scene, bin: exampleBinary() });
  try {
    const { page, context, errors } = await openPage(browser, game.url);
    await assert.doesNotReject(label(page).filter({ hasText: "Taps: 0" }).waitFor());
    await screenshot(page, "example-start");

    await tapObject(page, "/Counter");
    await label(page).filter({ hasText: "Taps: 1" }).waitFor();

    await ui(page, "/Ui/AddFive").click();
    await label(page).filter({ hasText: "Taps: 6" }).waitFor();

    // A locked button does not fire. It tells assistive technology it is
    // disabled, so Playwright would wait for it: tapped regardless, as a finger does.
    const locked = ui(page, "/Ui/Locked");
    assert.equal(await locked.getAttribute("aria-disabled"), "true");
    await locked.click({ force: true });
    await page.waitForTimeout(300);
    assert.equal(await label(page).innerText(), "Taps: 6");
    assert.ok(await locked.evaluate((e) => e.classList.contains("locked")));

    // A window opens: the hidden panel shows, its image a quarter-filled bar.
    const panel = ui(page, "/Ui/Panel");
    assert.equal(await panel.isVisible(), false);
    await ui(page, "/Ui/ShowPanel").click();
    await panel.waitFor({ state: "visible" });
    assert.equal(await panel.locator(".ui-picture").getAttribute("data-fill"), "0.250");
    await screenshot(page, "example-window");

    await page.reload();
    await waitForScene(page);
    await label(page).filter({ hasText: "Taps: 6" }).waitFor();
    await screenshot(page, "example-reloaded");

    assert.deepEqual(errors, []);
    await context.close();
  } finally {
    const { code, output } = await game.stop();
    game.cleanup();
    // Ctrl-C ran the quit event and the program ended cleanly.
    assert.equal(code, 0, output);
  }
});

test("two tabs watch one game", async () => {
  const game = await startGame({ scene, bin: exampleBinary() });
  try {
    const a = await openPage(browser, game.url);
    const b = await openPage(browser, game.url);
    await tapObject(a.page, "/Counter");
    await label(b.page).filter({ hasText: "Taps: 1" }).waitFor();
    await ui(b.page, "/Ui/AddFive").click();
    await label(a.page).filter({ hasText: "Taps: 6" }).waitFor();
    assert.deepEqual([...a.errors, ...b.errors], []);
    await a.context.close();
    await b.context.close();
  } finally {
    await game.stop();
    game.cleanup();
  }
});

test("the page reconnects by itself after the server restarts, on the same save", async () => {
  const first = await startGame({ scene, bin: exampleBinary() });
  const { page, context } = await openPage(browser, first.url);
  try {
    await tapObject(page, "/Counter");
    await label(page).filter({ hasText: "Taps: 1" }).waitFor();
    const { code } = await first.stop();
    assert.equal(code, 0);
    await page.locator("#status").filter({ hasText: /connect/i }).waitFor();

    const second = await startGame({ scene, save: first.save, port: first.port, bin: exampleBinary() });
    try {
      await waitForScene(page);
      await label(page).filter({ hasText: "Taps: 1" }).waitFor();
      await tapObject(page, "/Counter");
      await label(page).filter({ hasText: "Taps: 2" }).waitFor();
    } finally {
      await second.stop();
    }
  } finally {
    await context.close();
    first.cleanup();
  }
});
