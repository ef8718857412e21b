// The game's Web Worker: loads the game compiled to WebAssembly, runs its
// frames on time, passes the page's messages in and the game's out, and keeps
// the save durable.
//
// The save is the game's own SQLite file, on the module's in-memory file
// system; after the frames of each wake-up the worker copies the file (and
// its write-ahead log) into IndexedDB in one transaction. A transaction that
// completed is on disk, so a page killed at any moment keeps every save that
// reached it, and the next start finds the last of them whole.
//
// One tab plays the save at a time. The worker holds the save's lock (the
// Web Locks API) while its game runs; a second tab's worker finds it held and
// its page says so, with a way to play there instead: the first tab's game
// then quits, writes its save and lets go, and the second one starts on it.
// A tab that does not let go (frozen in the background) has the lock taken
// from it. Every write also checks, in its own transaction, that the save
// is still this worker's (a tab that took it over writes its mark when it
// reads the save), so a tab that lost the save, or a browser without locks,
// never writes over the game that took it.
import type { FromWorker, ToWorker } from "./workerProtocol";

interface GameFs {
  writeFile(path: string, data: Uint8Array): void;
  readFile(path: string): Uint8Array;
  stat(path: string): { mtime: Date; size: number };
  unlink(path: string): void;
  mkdir(path: string): void;
}
interface GameModule {
  FS: GameFs;
  ccall(name: string, returns: "string" | "number" | null, types: string[], args: unknown[]): unknown;
}
declare function importScripts(...urls: string[]): void;
declare const DulcoraGame: (options: object) => Promise<GameModule>;

const SAVE_DIR = "/save";
const SAVE = `${SAVE_DIR}/save.db`;
const LOG = `${SAVE}-wal`;
const STORE = "save";
const KEY = "current";
// The mark of the worker that plays the save, beside it.
const OWNER = "owner";
const LOCK = "dulcora-save";
// Where a tab that wants the save asks the one that has it to let go.
const CHANNEL = "dulcora-save";
// How long a start waits for a tab that is going (a reload, a restart) to
// let go, and a take-over for one to quit, before the tab is taken from.
const ASK_WAIT_MS = 3000;
const TAKE_WAIT_MS = 5000;

interface SaveFiles {
  db: Uint8Array;
  wal: Uint8Array | null;
}

// The worker's global scope, as far as this script uses it.
interface WorkerScope {
  postMessage(message: FromWorker, transfer: Transferable[]): void;
  onmessage: ((event: MessageEvent<ToWorker>) => void) | null;
  close(): void;
}
const scope = self as unknown as WorkerScope;
let game: GameModule | null = null;
let db: IDBDatabase | null = null;
let timer: number | undefined;
let ended = false;
// Durable saving, one write at a time: the time the last written copy was
// taken (a change in that very millisecond may have come after it, so it
// counts as unwritten).
let writtenAt = -1;
let writing: Promise<void> | null = null;
let storageError = "";
let retryAt = 0;
let replacing = false;
const mark = Array.from(crypto.getRandomValues(new Uint32Array(4)), (n) => n.toString(16)).join("-");
// While this worker plays the save: the lock held, the other tabs heard.
let owned = false;
let releaseLock: (() => void) | null = null;
let channel: BroadcastChannel | null = null;

// A write found that another tab took the save.
class SaveTaken extends Error {}

function post(message: FromWorker, transfer: Transferable[] = []): void {
  scope.postMessage(message, transfer);
}

function openDatabase(): Promise<IDBDatabase> {
  return new Promise((resolve, reject) => {
    const request = indexedDB.open("dulcora", 1);
    request.onupgradeneeded = () => request.result.createObjectStore(STORE);
    request.onsuccess = () => resolve(request.result);
    request.onerror = () => reject(request.error ?? new Error("IndexedDB cannot open"));
  });
}

// Reads the save and marks it as this worker's, in one transaction: a write
// of the tab that had it either completed before (and is read here) or finds
// the new mark and writes nothing.
function takeSave(database: IDBDatabase): Promise<SaveFiles | undefined> {
  return new Promise((resolve, reject) => {
    const tx = database.transaction(STORE, "readwrite", { durability: "strict" });
    const store = tx.objectStore(STORE);
    const request = store.get(KEY);
    store.put(mark, OWNER);
    tx.oncomplete = () => resolve(request.result as SaveFiles | undefined);
    tx.onabort = () => reject(tx.error ?? new Error("the save cannot be read"));
  });
}

function writeSave(database: IDBDatabase, files: SaveFiles): Promise<void> {
  return new Promise((resolve, reject) => {
    const tx = database.transaction(STORE, "readwrite", { durability: "strict" });
    const store = tx.objectStore(STORE);
    let taken = false;
    const owner = store.get(OWNER);
    owner.onsuccess = () => {
      if (owner.result === undefined || owner.result === mark) store.put(files, KEY);
      else {
        taken = true;
        tx.abort();
      }
    };
    tx.oncomplete = () => resolve();
    tx.onabort = () => reject(taken ? new SaveTaken() : (tx.error ?? new Error("the save was not written")));
  });
}

function exists(path: string): boolean {
  try {
    game!.FS.stat(path);
    return true;
  } catch {
    return false;
  }
}

function lastChange(): number {
  let latest = 0;
  for (const path of [SAVE, LOG]) if (exists(path)) latest = Math.max(latest, game!.FS.stat(path).mtime.getTime());
  return latest;
}

function snapshot(): SaveFiles {
  return { db: game!.FS.readFile(SAVE), wal: exists(LOG) ? game!.FS.readFile(LOG) : null };
}

// Why a write failed, in words a player can act on.
function failure(error: unknown): string {
  if (!(error instanceof Error) && !(error instanceof DOMException)) return String(error);
  const { name, message } = error;
  if (name === "QuotaExceededError") return `the browser's storage for this game is full (${name})`;
  return message ? `${name}: ${message}` : name;
}

// Writes the save when the game changed it since the last write; a change
// made during a write goes in the next one.
function persist(): void {
  if (!db || !game || !owned || writing || replacing || !exists(SAVE) || Date.now() < retryAt) return;
  const changed = lastChange();
  if (changed < writtenAt) return;
  const takenAt = Date.now();
  const files = snapshot();
  writing = writeSave(db, files).then(
    () => {
      writtenAt = takenAt;
      if (storageError) post({ type: "storage", error: "" });
      storageError = "";
    },
    (error: unknown) => {
      if (error instanceof SaveTaken) return lost();
      const reason = failure(error);
      if (reason !== storageError) post({ type: "storage", error: reason });
      storageError = reason;
      // The next try after a pause (a full disk stays full for a while).
      retryAt = Date.now() + 2000;
    },
  );
  void writing.finally(() => {
    writing = null;
    persist();
  });
}

function tick(): void {
  timer = undefined;
  if (!game || ended) return;
  const wait = game.ccall("dulcora_tick", "number", [], []) as number;
  persist();
  if (wait < 0) {
    ended = true;
    return;
  }
  timer = setTimeout(tick, Math.max(0, wait));
}

// The save's lock for this worker: granted, or not within `wait` ms.
function requestLock(locks: LockManager, options: LockOptions, wait: number): Promise<boolean> {
  return new Promise((resolve) => {
    const abort = new AbortController();
    const timeout = wait > 0 ? setTimeout(() => abort.abort(), wait) : undefined;
    let granted = false;
    locks
      .request(LOCK, wait > 0 ? { ...options, signal: abort.signal } : options, () => {
        clearTimeout(timeout);
        granted = true;
        resolve(true);
        return new Promise<void>((done) => (releaseLock = done));
      })
      .catch(() => {
        // Not granted in time; or, once held, taken by another tab.
        if (granted) lost();
        else resolve(false);
      });
  });
}

// Takes the save for this worker. A plain start waits for a tab that is
// going; a take-over asks the other tab to quit first, and takes the lock
// from one that does not. Without locks (an insecure page) the marks alone
// keep the tabs apart: the last tab started plays.
async function claim(take: boolean): Promise<boolean> {
  const locks = (navigator as Navigator & { locks?: LockManager }).locks;
  if (locks) {
    if (take) {
      const ask = new BroadcastChannel(CHANNEL);
      ask.postMessage("let-go");
      ask.close();
    }
    if (!(await requestLock(locks, { mode: "exclusive" }, take ? TAKE_WAIT_MS : ASK_WAIT_MS))) {
      if (!take || !(await requestLock(locks, { steal: true }, 0))) return false;
    }
  }
  owned = true;
  channel = new BroadcastChannel(CHANNEL);
  channel.onmessage = (event: MessageEvent) => {
    if (event.data === "let-go") void letGo();
  };
  return true;
}

// Lets go of the save once its last write is done.
async function release(): Promise<void> {
  while (writing) await writing.catch(() => undefined);
  owned = false;
  channel?.close();
  channel = null;
  releaseLock?.();
  releaseLock = null;
}

// Another tab asked for the save: the game quits here as closing the page
// does, its save written, and the page says where the game went.
async function letGo(): Promise<void> {
  if (!owned) return;
  stop();
  await release();
  post({ type: "elsewhere" });
}

// Another tab has the save now: nothing more is written from here.
function lost(): void {
  if (!owned) return;
  owned = false;
  ended = true;
  clearTimeout(timer);
  channel?.close();
  channel = null;
  releaseLock?.();
  releaseLock = null;
  post({ type: "elsewhere" });
}

async function start(base: string, settings: string[], take: boolean): Promise<void> {
  if (!(await claim(take))) {
    post({ type: "elsewhere" });
    return;
  }
  try {
    db = await openDatabase();
  } catch (error) {
    db = null;
    storageError = `this browser keeps no save here (${String(error)})`;
    post({ type: "storage", error: storageError });
  }
  let saved: SaveFiles | undefined;
  if (db) {
    try {
      saved = await takeSave(db);
    } catch (error) {
      post({ type: "failed", reason: `the save cannot be read: ${String(error)}` });
      return release();
    }
  }
  if (!owned) return;
  importScripts(`${base}wasm/dulcora-game.js`);
  game = await DulcoraGame({
    locateFile: (file: string) => `${base}wasm/${file}`,
    print: (line: string) => console.log(line),
    printErr: (line: string) => console.warn(line),
  });
  game.FS.mkdir(SAVE_DIR);
  if (saved) {
    game.FS.writeFile(SAVE, saved.db);
    if (saved.wal) game.FS.writeFile(LOG, saved.wal);
  }
  writtenAt = saved ? Date.now() : -1;
  if (!owned) return;
  const why = game.ccall("dulcora_start", "string", ["string"], [JSON.stringify(settings)]) as string;
  if (why) {
    post({ type: "failed", reason: why });
    return release();
  }
  post({ type: "started" });
  tick();
}

function stop(): void {
  if (!game || ended) return;
  clearTimeout(timer);
  // The page's last messages (its quit) first, then the quit event itself.
  game.ccall("dulcora_tick", "number", [], []);
  game.ccall("dulcora_end", null, [], []);
  ended = true;
  persist();
}

// The save as one SQLite file, as the native game keeps it.
function exportSave(): void {
  if (!game || !exists(SAVE)) return;
  const dir = "/export";
  if (!exists(dir)) game.FS.mkdir(dir);
  const copy = `${dir}/save.db`;
  for (const p of [copy, `${copy}-wal`]) if (exists(p)) game.FS.unlink(p);
  const files = snapshot();
  game.FS.writeFile(copy, files.db);
  if (files.wal) game.FS.writeFile(`${copy}-wal`, files.wal);
  const why = game.ccall("dulcora_fold_save", "string", ["string"], [copy]) as string;
  if (why) {
    post({ type: "storage", error: `the save cannot be exported: ${why}` });
    return;
  }
  const bytes = game.FS.readFile(copy).slice();
  post({ type: "exported", bytes }, [bytes.buffer]);
}

// A save file from elsewhere replaces this one only when it is a sound save
// of this game; the current save stays as it is otherwise.
async function importSave(bytes: Uint8Array): Promise<void> {
  if (!game) return;
  if (bytes.length === 0) {
    post({ type: "import-refused", reason: "the file is empty" });
    return;
  }
  if (!db) {
    post({ type: "import-refused", reason: storageError || "this browser keeps no save here" });
    return;
  }
  const dir = "/import";
  if (!exists(dir)) game.FS.mkdir(dir);
  const path = `${dir}/save.db`;
  for (const p of [path, `${path}-wal`, `${path}-shm`]) if (exists(p)) game.FS.unlink(p);
  game.FS.writeFile(path, bytes);
  const why = game.ccall("dulcora_check_save", "string", ["string"], [path]) as string;
  if (why) {
    post({ type: "import-refused", reason: why });
    return;
  }
  const checked = game.FS.readFile(path).slice();
  // The game quits on its save as closing it does, then the import takes its place.
  stop();
  replacing = true;
  while (writing) await writing.catch(() => undefined);
  try {
    const write = writeSave(db, { db: checked, wal: null });
    // A tab that asks for the save meanwhile gets it once this is written.
    writing = write.catch(() => undefined);
    await write;
  } catch (error) {
    // The save as it was goes on.
    if (error instanceof SaveTaken) return lost();
    post({ type: "import-refused", reason: `the save cannot be written: ${String(error)}` });
  } finally {
    writing = null;
  }
  if (owned) post({ type: "restart" });
}

scope.onmessage = (event: MessageEvent<ToWorker>) => {
  const m = event.data;
  switch (m.type) {
    case "start":
      post({ type: "loading" });
      void start(m.base, m.settings, m.take).catch((error: unknown) => {
        post({ type: "failed", reason: String(error) });
        return release();
      });
      return;
    case "client":
      if (game && !ended) game.ccall("dulcora_receive", null, ["string"], [m.text]);
      return;
    case "stop":
      // The page closes, or starts a new worker that waits for the save.
      stop();
      void release().then(() => scope.close());
      return;
    case "export":
      exportSave();
      return;
    case "import":
      void importSave(m.bytes);
      return;
  }
};
