import type { Connection } from "./connection";
import type { ClientMessage, ServerMessage } from "./protocol";
import type { FromWorker, ToWorker } from "./workerProtocol";

// What the page hears of the save kept in this browser.
export interface SaveEvents {
  // Saving failed (no room, private browsing): the player must know.
  storageFailed(reason: string): void;
  // Saving works again after a failure.
  storageRecovered(): void;
  exported(bytes: Uint8Array): void;
  importRefused(reason: string): void;
}

// Who hears the game: the page, once its client has loaded.
export interface WorkerListener {
  onMessage(message: ServerMessage): void;
  onOpen(): void;
  onClose(reason: string): void;
  save: SaveEvents;
  // The game plays in another tab of this browser; takeOver() brings it here.
  onElsewhere(): void;
}

// The game compiled to WebAssembly, in a Web Worker of this page: the same
// messages as over the game server's socket, passed with postMessage.
// "restart" ends the worker's game and starts a new worker on the save.
// It may start before anyone listens (the game loads while the page's client
// does): what it hears meanwhile is kept for the listener.
export class WorkerConnection implements Connection {
  private worker: Worker | null = null;
  private ready = false;
  private listener: WorkerListener | null = null;
  private readonly early: (() => void)[] = [];
  private loaded = () => {};
  // Settles once the first worker runs (or failed to): its start needs the
  // page's thread for a moment, which a long script of the page would hold.
  readonly loading = new Promise<void>((resolve) => (this.loaded = resolve));

  constructor(private readonly settings: string[]) {}

  listen(listener: WorkerListener): void {
    this.listener = listener;
    for (const heard of this.early.splice(0)) heard();
  }

  get open(): boolean {
    return this.ready;
  }

  start(take = false): void {
    if (this.worker) return;
    const worker = new Worker(new URL("./gameWorker.ts", import.meta.url));
    this.worker = worker;
    worker.onmessage = (event: MessageEvent<FromWorker>) => {
      this.loaded();
      this.hear(() => this.receive(worker, event.data));
    };
    worker.onerror = (event) => {
      event.preventDefault();
      this.loaded();
      this.hear(() => this.fail(worker, `the game stopped: ${event.message}`));
    };
    this.post({ type: "start", base: new URL(import.meta.env.BASE_URL, location.href).href, settings: this.settings, take });
  }

  // Plays here: the tab that has the save quits and hands it over.
  takeOver(): void {
    this.worker?.terminate();
    this.worker = null;
    this.ready = false;
    this.start(true);
  }

  restart(): void {
    this.stop();
    this.start();
  }

  // The page is closing: the game quits (its quit message, already sent,
  // runs first), then the worker ends with the page.
  stop(): void {
    this.post({ type: "stop" });
    this.worker = null;
    this.ready = false;
  }

  send(message: ClientMessage): void {
    if (this.ready) this.post({ type: "client", text: JSON.stringify(message) });
  }

  exportSave(): void {
    this.post({ type: "export" });
  }

  importSave(bytes: Uint8Array): void {
    this.post({ type: "import", bytes }, [bytes.buffer]);
  }

  private post(message: ToWorker, transfer: Transferable[] = []): void {
    this.worker?.postMessage(message, transfer);
  }

  private hear(heard: () => void): void {
    if (this.listener) heard();
    else this.early.push(heard);
  }

  private fail(worker: Worker, reason: string): void {
    if (this.worker !== worker) return;
    this.ready = false;
    this.listener!.onClose(reason);
  }

  private receive(worker: Worker, m: FromWorker): void {
    if (this.worker !== worker) return;
    const listener = this.listener!;
    switch (m.type) {
      case "loading":
        return;
      case "started":
        this.ready = true;
        listener.onOpen();
        return;
      case "failed":
        return this.fail(worker, m.reason);
      case "game": {
        let message: ServerMessage;
        try {
          message = JSON.parse(m.text) as ServerMessage;
        } catch {
          return;
        }
        listener.onMessage(message);
        return;
      }
      case "storage":
        if (m.error) listener.save.storageFailed(m.error);
        else listener.save.storageRecovered();
        return;
      case "exported":
        return listener.save.exported(m.bytes);
      case "import-refused":
        return listener.save.importRefused(m.reason);
      case "elsewhere":
        this.worker = null;
        this.ready = false;
        worker.terminate();
        return listener.onElsewhere();
      case "restart":
        // A new save is in place (or the import failed on the way): the game
        // starts again on what the browser keeps.
        this.worker = null;
        this.ready = false;
        worker.terminate();
        this.start();
        return;
    }
  }
}
