// The game's Web Worker: loads the game compiled to WebAssembly, runs its
// frames on time, passes the page's messages in and the game's out, and keeps
// the save durable.
//
// The save is the game's own SQLite file, on the module's in-memory file
// system; after the frames of each wake-up the worker copies the file (and
// its write-ahead log) into IndexedDB in one transaction. A transaction that
// completed is on disk, so a page killed at any moment keeps every save that
// reached it, and the next start finds the last of them whole.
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

interface SaveFiles {
  db: Uint8Array;
  wal: Uint8Array | null;
}

// The worker's global scope, as far as this script uses it.
interface WorkerScope {
  postMessage(message: FromWorker, transfer: Transferable[]): void;
  onmessage: ((event: MessageEvent<ToWorker>) => void) | null;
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

function readSave(database: IDBDatabase): Promise<SaveFiles | undefined> {
  return new Promise((resolve, reject) => {
    const request = database.transaction(STORE, "readonly").objectStore(STORE).get(KEY);
    request.onsuccess = () => resolve(request.result as SaveFiles | undefined);
    request.onerror = () => reject(request.error);
  });
}

function writeSave(database: IDBDatabase, files: SaveFiles): Promise<void> {
  return new Promise((resolve, reject) => {
    const tx = database.transaction(STORE, "readwrite", { durability: "strict" });
    tx.objectStore(STORE).put(files, KEY);
    tx.oncomplete = () => resolve();
    tx.onabort = () => reject(tx.error ?? new Error("the save was not written"));
    tx.onerror = () => reject(tx.error ?? new Error("the save was not written"));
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
  if (!db || !game || writing || replacing || !exists(SAVE) || Date.now() < retryAt) return;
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

async function start(base: string, settings: string[]): Promise<void> {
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
      saved = await readSave(db);
    } catch (error) {
      post({ type: "failed", reason: `the save cannot be read: ${String(error)}` });
      return;
    }
  }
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
  const why = game.ccall("dulcora_start", "string", ["string"], [JSON.stringify(settings)]) as string;
  if (why) {
    post({ type: "failed", reason: why });
    return;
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
    await writeSave(db, { db: checked, wal: null });
  } catch (error) {
    // The save as it was goes on.
    post({ type: "import-refused", reason: `the save cannot be written: ${String(error)}` });
  }
  post({ type: "restart" });
}

scope.onmessage = (event: MessageEvent<ToWorker>) => {
  const m = event.data;
  switch (m.type) {
    case "start":
      void start(m.base, m.settings).catch((error: unknown) => post({ type: "failed", reason: String(error) }));
      return;
    case "client":
      if (game && !ended) game.ccall("dulcora_receive", null, ["string"], [m.text]);
      return;
    case "stop":
      stop();
      return;
    case "export":
      exportSave();
      return;
    case "import":
      void importSave(m.bytes);
      return;
  }
};
