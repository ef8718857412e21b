import { SocketConnection, type Connection } from "./connection";
import { LanguageSwitch } from "./languageSwitch";
import { Overlay } from "./overlay";
import { PointerInput } from "./input";
import { BrowserSave } from "./browserSave";
import type { DeltaMessage, SceneMessage, ServerMessage, SettingsValues } from "./protocol";
import { Announcer } from "./announcer";
import { Captions } from "./captions";
import { AwayReport } from "./awayReport";
import { PlayStats } from "./playStats";
import { Hints } from "./hints";
import { Hotkeys } from "./hotkeys";
import { SceneModel, type Changes } from "./sceneModel";
import { Recovery, download } from "./recovery";
import { Services } from "./services";
import { SettingsPanel } from "./settingsPanel";
import { Sound } from "./audio";
import { Stage } from "./stage";
import { setTexts, t } from "./texts";
import { World } from "./world";
import { Juice } from "./juice/Juice";
import { clock } from "./juice/clock";
import { WorkerConnection } from "./workerConnection";
import { standalone, standaloneGame } from "./standaloneGame";

const stageElement = document.getElementById("stage")!;
const canvas = document.getElementById("world") as HTMLCanvasElement;
const status = document.getElementById("status")!;
const saving = document.getElementById("saving")!;

const stage = new Stage(stageElement);
const model = new SceneModel();
const sound = new Sound();
let run = 0;
// A scene has come (the world has the game in it).
let scene = false;
let frame = 0;
let wakeLock: { release(): Promise<void> } | null = null;

function showStatus(text: string, action?: { label: string; run: () => void }): void {
  status.replaceChildren();
  status.hidden = text.length === 0;
  const p = document.createElement("p");
  p.textContent = text;
  status.appendChild(p);
  if (action) {
    const b = document.createElement("button");
    b.textContent = action.label;
    b.addEventListener("click", action.run);
    status.appendChild(b);
  }
}

// The standalone game's worker started before this script loaded (the
// page's entry starts it); what it said meanwhile comes once this script has
// set the page up.
const game = standaloneGame();
const connection: Connection = game ?? new SocketConnection(onMessage, onOpen, onClose);
const browserSave = game && new BrowserSave(document.getElementById("services")!);

let world: World;
try {
  world = new World(canvas, model);
} catch (error) {
  showStatus("This browser cannot draw the game (WebGL is not available).");
  connection.stop();
  throw error;
}
const announcer = new Announcer(document.body, model);
const away = new AwayReport(document.getElementById("services")!, model);
const playStats = new PlayStats(document.getElementById("services")!, model);
const hints = new Hints(document.getElementById("services")!, model);
const captions = new Captions(model);
world.reasons = captions;
const overlay = new Overlay(
  document.getElementById("ui")!,
  model,
  stage,
  (id) => void away.guard(id, () => connection.send({ type: "press", id })),
  captions,
);
overlay.aim = (target, x, y) => world.aimAt(target, x, y);
const juice = new Juice(document.getElementById("ui")!, model);
const services = new Services(document.getElementById("services")!, connection);
// A new notation or language starts the game again: an offline amount not
// yet collected is asked about first.
const settings = new SettingsPanel(
  document.getElementById("services")!,
  (m) => (m.type === "settings" && m.values.notation !== undefined ? void away.beforeRestart(() => connection.send(m)) : connection.send(m)),
  applySettings,
  importSave,
  // The standalone game's worker folds its log into the file it hands out;
  // the game server sends its save down the socket.
  () => (game ? game.exportSave() : connection.send({ type: "export" })),
);
const languages = new LanguageSwitch(settings.extras, (m) => void away.beforeRestart(() => connection.send(m)));
new Hotkeys(settings);
const recovery = new Recovery(document.getElementById("services")!, (m) => connection.send(m));
new PointerInput(canvas, stage, world, connection, () => sound.unlock());
document.addEventListener("pointerdown", () => sound.unlock(), { capture: true });

// Less motion when the player asks for it here or in the system's settings.
const systemReducesMotion = window.matchMedia?.("(prefers-reduced-motion: reduce)");
function applySettings(v: SettingsValues): void {
  sound.effectsMuted = v.effectsMuted;
  sound.level = v.effectsVolume;
  sound.setMusic(v.musicMuted, v.musicVolume);
  const calm = v.reduceMotion || systemReducesMotion?.matches === true;
  world.calm = calm;
  juice.calm = calm;
  document.documentElement.classList.toggle("reduce-motion", calm);
  hints.settings(v);
  captions.notation = v.notation;
}
systemReducesMotion?.addEventListener?.("change", () => {
  if (settings.current) applySettings(settings.current);
});
// A short buzz under the finger for each control pressed, where the device can.
document.addEventListener(
  "pointerdown",
  (e) => {
    if (!settings.current?.vibration || !(e.target instanceof Element) || !e.target.closest(".ui-button, button")) return;
    navigator.vibrate?.(12);
  },
  { capture: true },
);

// The page hears the standalone game from here on.
function listenToGame(game: WorkerConnection): void {
  game.listen({
    onMessage,
    onOpen,
    onClose,
    save: {
      storageFailed: (r) => browserSave?.storageFailed(r),
      storageRecovered: () => browserSave?.storageRecovered(),
      exported: (b) => browserSave?.exported(b),
      importRefused: (r) => settings.importRefused(r),
    },
    onElsewhere: () => showStatus(t("The game is open in another tab."), { label: t("Play here"), run: () => game.takeOver() }),
  });
  // Installed as an app, the game starts with the network off.
  if ("serviceWorker" in navigator)
    navigator.serviceWorker.register(new URL("sw.js", location.href)).catch((e: unknown) => console.warn("dulcora: no offline start:", e));
  // Ask the browser to keep the save through storage pressure.
  void navigator.storage?.persist?.().catch(() => undefined);
}

// A save file to play on from now on. The worker checks and keeps it in this
// browser; the game server takes it over HTTP, as its socket carries only
// short messages, and starts again on it (every page then hears "imported").
function importSave(bytes: Uint8Array): void {
  if (connection instanceof WorkerConnection) return connection.importSave(bytes);
  if (!(connection instanceof SocketConnection)) return;
  void connection.importSave(bytes).then((refusal) => {
    if (refusal === null) settings.importTaken();
    else settings.importRefused(refusal);
  });
}

function sendViewport(): void {
  const [w, h] = stage.referenceSize;
  connection.send({ type: "viewport", w, h });
}

// The world fills the whole window; the interface keeps to the stage's column.
function layout(): void {
  stage.layout();
  world.resize(window.innerWidth, window.innerHeight);
  overlay.relayout();
  playStats.refresh();
}

function onOpen(): void {
  showStatus("");
  sendViewport();
  if (document.hidden) connection.send({ type: "pause" });
}

function onClose(reason: string): void {
  if (standalone) showStatus(`${t("The game cannot run")}: ${reason}`, { label: t("Try again"), run: () => connection.restart() });
  else showStatus(reason ? `${t("Connection closed")} (${reason}); ${t("reconnecting…")}` : t("Connecting to the game…"));
}

function applied(changes: Changes): void {
  world.update(changes);
  overlay.update(changes);
  away.refresh();
  playStats.refresh();
  hints.refresh();
  announcer.refresh();
  if (model.inPlay("/Ui/Tutorial") !== tutorialRuns) offerReminders();
}

// Whether the tutorial runs (its panel hides between steps, and is put
// away a moment after the last), as the reminders' offer last heard.
let tutorialRuns = false;
function offerReminders(): void {
  tutorialRuns = model.inPlay("/Ui/Tutorial");
  services.offerReminders(tutorialRuns);
}

function setScreen(cursor: string | undefined, keepAwake: boolean | undefined): void {
  if (cursor !== undefined) {
    stageElement.dataset.cursor = cursor;
    stageElement.classList.toggle("game-cursor", cursor.length > 0);
  }
  if (keepAwake === undefined) return;
  const lock = (navigator as Navigator & { wakeLock?: { request(type: "screen"): Promise<{ release(): Promise<void> }> } }).wakeLock;
  if (keepAwake && !wakeLock && lock) {
    lock.request("screen").then((l) => (wakeLock = l), () => undefined);
  } else if (!keepAwake && wakeLock) {
    void wakeLock.release();
    wakeLock = null;
  }
}

function onScene(m: SceneMessage): void {
  // What was due of the scene before is gone with it.
  due.changes = undefined;
  due.deltas = [];
  world.clear();
  overlay.clear();
  services.clear();
  away.clear();
  playStats.clear();
  hints.clear();
  announcer.clear();
  captions.clear();
  captions.language = m.language;
  setTexts(m.texts);
  run = m.run;
  frame = m.frame;
  scene = true;
  applied(model.reset(m));
  juice.reset();
  setScreen(m.cursor, m.keepAwake);
  languages.show(m.languages, m.language);
  settings.relabel();
  playStats.relabel();
  hints.refresh();
  offerReminders();
}

// The game's deltas since the page last drew: the model takes each as it
// comes; the world, the interface and the effects catch up once, before the
// next frame is drawn (when frames come slower than the game's, as on a busy
// phone, a frame does the work once, not once for each delta).
const due: { changes: Changes | undefined; deltas: DeltaMessage[] } = { changes: undefined, deltas: [] };

function onDelta(m: DeltaMessage): void {
  frame = m.frame;
  const changes = model.apply(m);
  const was = due.changes;
  if (!was) due.changes = changes;
  else {
    for (const id of changes.touched) was.touched.add(id);
    was.removed.push(...changes.removed);
    was.structure ||= changes.structure;
  }
  due.deltas.push(m);
  setScreen(m.cursor, m.keepAwake);
}

// What the deltas since the last frame brought, drawn and played.
function catchUp(): void {
  const { changes, deltas } = due;
  if (!changes) return;
  due.changes = undefined;
  due.deltas = [];
  applied(changes);
  for (const m of deltas) effects(m);
  juice.update();
}

// A delta's motions, bursts and sounds.
function effects(m: DeltaMessage): void {
  for (const t of m.triggers ?? []) world.pulse(t.id, t.trigger);
  // An effect on the interface (the level-up's glow) sparkles where it sits;
  // one in the world bursts where it is.
  for (const p of m.particles ?? []) {
    if (model.component(p.id, "ScreenPlacement")) juice.sparkle(p.id);
    else world.burst(p.id, p.count);
  }
  const muted = overlay.videoPlaying();
  sound.setMuted(muted);
  for (const s of m.sounds ?? []) {
    const source = model.component(s.id, "SoundSource");
    if (muted || source?.fields.mute === true) continue;
    sound.play(s.clip, s.volume);
  }
}

// For the benchmark: what the page's own script spends on each frame (the
// frame's callback, and the game's messages handled since the frame before),
// kept only while it asks and handed over as it takes them.
const spent = { on: false, frames: [] as number[], messages: [] as number[], pending: 0 };

function onMessage(m: ServerMessage): void {
  if (!spent.on) return handle(m);
  const start = performance.now();
  handle(m);
  spent.pending += performance.now() - start;
}

function handle(m: ServerMessage): void {
  switch (m.type) {
    case "scene":
      return onScene(m);
    case "delta":
      return onDelta(m);
    case "refused":
      // The game decides what may be done; a refusal is news, not a fault.
      console.info(`dulcora: ${m.request ?? "message"} refused: ${m.reason}`);
      return;
    case "purchase":
      return services.showPurchase(m.product, m.price);
    case "ad":
      sound.play(m.showing ? "ad-start" : "ad-end", 1);
      return services.showAd(m.showing);
    case "url":
      return services.openUrl(m.url);
    case "notification":
      return services.notify(m.title, m.text);
    case "settings":
      return settings.take(m);
    case "away":
      return away.take(m);
    case "play":
      captions.take(m);
      playStats.take(m);
      return hints.take(m);
    case "recovery":
      return recovery.show(m);
    case "restored":
      return recovery.restored();
    case "imported":
      // The game starts again (on the imported save, or on its own when the
      // import failed on the way): the page loads again into it.
      if (!m.ok) return settings.importRefused(m.reason ?? "");
      settings.importTaken();
      window.setTimeout(() => location.reload(), 300);
      return;
    case "export":
      return download(m.name, m.data);
    case "saving":
      // The game keeps playing and keeps trying; the player should know.
      saving.hidden = m.ok;
      saving.textContent = m.ok ? "" : (m.message ?? "");
      return;
    case "ended":
      showStatus(t("The game has closed."), { label: t("Play again"), run: () => connection.restart() });
      return;
  }
}

let resizeTimer: number | undefined;
window.addEventListener("resize", () => {
  layout();
  window.clearTimeout(resizeTimer);
  resizeTimer = window.setTimeout(sendViewport, 100);
});

// The page is the application's screen: hidden pauses the game, shown
// resumes it, closed quits it.
document.addEventListener("visibilitychange", () => {
  connection.send({ type: document.hidden ? "pause" : "resume" });
});
window.addEventListener("pagehide", () => {
  connection.send({ type: "quit" });
  connection.stop();
});
window.addEventListener("pageshow", (e) => {
  if (e.persisted) connection.start();
});

let last = performance.now();
let frames = 0;
let drawn = false;
// For tools: the least time between drawn frames in ms (the tests, on a
// machine that draws in software, ask for fewer); 0, every display frame.
let frameGap = 0;
function tick(now: number): void {
  // (A millisecond's slack: the display's frames do not come exactly on time.)
  if (now - last < frameGap - 1) {
    requestAnimationFrame(tick);
    return;
  }
  const dt = Math.min(0.1, (now - last) / 1000);
  last = now;
  // Until the game's scene comes the empty world is drawn once (its sky),
  // so that frames of nothing do not keep the scene waiting.
  if (scene || frames++ === 0) {
    const start = spent.on ? performance.now() : 0;
    catchUp();
    world.render(dt);
    overlay.frame();
    // For tools: when the world was first drawn with the game in it.
    if (scene && !drawn) {
      drawn = true;
      performance.mark("dulcora:first-frame");
    }
    juice.frame(dt);
    if (spent.on) {
      spent.frames.push(performance.now() - start);
      spent.messages.push(spent.pending);
      spent.pending = 0;
    }
  }
  requestAnimationFrame(tick);
}

// For tests and tools: where things are, without knowing what they mean.
Object.assign(window, {
  dulcora: {
    get run() {
      return run;
    },
    get frame() {
      return frame;
    },
    get connected() {
      return connection.open;
    },
    idOf: (path: string) => model.find(path),
    // What an object's Text says, on the interface or in the world.
    textOf: (path: string) => {
      const id = model.find(path);
      return id === undefined ? undefined : model.component(id, "Text")?.fields.text;
    },
    screenPointOf: (path: string) => {
      const id = model.find(path);
      return id === undefined ? undefined : world.screenPoint(id, canvas.getBoundingClientRect());
    },
    // Holds the client's animations still at time t (for screenshots that
    // are the same every time), or lets them go on.
    hold: (t: number) => clock.hold(t),
    release: () => clock.release(),
    stats: () => world.stats,
    // What the page's script spent on each frame since asked (or since the
    // last take): the frame's callback and the messages before it, in ms.
    measureWork: (on: boolean) => {
      spent.on = on;
      spent.pending = 0;
    },
    takeWork: () => {
      const taken = { frames: spent.frames, messages: spent.messages };
      spent.frames = [];
      spent.messages = [];
      return taken;
    },
    drawnOneByOne: () => world.drawnOneByOne(),
    // For the benchmark and the tests: the world drawn at this many pixels
    // a CSS pixel (a small share leaves the software rasteriser of a machine
    // without a GPU little to do, so that the frames show what the page's own
    // work allows), or without a ratio at the screen's own again.
    drawScale: (ratio?: number) => world.drawScale(ratio),
    // At most this many frames a second drawn, or (without) every display frame.
    frameRate: (perSecond?: number) => {
      frameGap = perSecond ? 1000 / perSecond : 0;
    },
    // How far the drawn camera trails the game's.
    cameraLag: () => world.cameraLag,
    // How loud the music plays (0 to 1), null before sound has started.
    musicHeard: () => sound.musicHeard,
    // The world's texts on screen, with their objects' paths.
    worldLabels: () =>
      world.labelBoxes(canvas.getBoundingClientRect()).map((l) => ({ ...l, path: model.path(l.id) })),
    // What a tap at a page point would land on.
    pickAt: (x: number, y: number) => {
      const hit = world.pick(x, y, canvas.getBoundingClientRect());
      return hit && { path: model.path(hit.id), press: hit.press };
    },
  },
});

layout();
showStatus(standalone ? t("Starting the game…") : t("Connecting to the game…"));
if (game) listenToGame(game);
else connection.start();
requestAnimationFrame(tick);
