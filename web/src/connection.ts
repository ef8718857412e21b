import type { ClientMessage, ServerMessage } from "./protocol";

// The way to the game: the same messages whether the game runs in
// `dulcora play` (a WebSocket) or in this browser (a Web Worker).
export interface Connection {
  readonly open: boolean;
  start(): void;
  // Closes now and connects again at once (a new run of the game).
  restart(): void;
  stop(): void;
  send(message: ClientMessage): void;
}

// The largest save file the game server takes.
const IMPORT_LIMIT = 32 << 20;

// The game server's socket, reopened by itself whenever it closes (a server
// restart, a network change), with a growing pause between tries.
export class SocketConnection implements Connection {
  private socket: WebSocket | null = null;
  private retryMs = 500;
  private timer: number | undefined;
  private stopped = false;

  constructor(
    private readonly onMessage: (message: ServerMessage) => void,
    private readonly onOpen: () => void,
    private readonly onClose: (reason: string) => void,
  ) {}

  get open(): boolean {
    return this.socket?.readyState === WebSocket.OPEN;
  }

  start(): void {
    this.stopped = false;
    this.connect();
  }

  // Closes now and connects again at once (a new run of the game).
  restart(): void {
    this.socket?.close();
    this.socket = null;
    window.clearTimeout(this.timer);
    this.retryMs = 500;
    this.connect();
  }

  stop(): void {
    this.stopped = true;
    window.clearTimeout(this.timer);
    this.socket?.close();
  }

  send(message: ClientMessage): void {
    if (this.open) this.socket!.send(JSON.stringify(message));
  }

  // A save file for the game to play on, sent to the game server over HTTP
  // (the socket takes only short messages). Resolves with the reason it was
  // refused, or null once the game has taken it.
  async importSave(bytes: Uint8Array): Promise<string | null> {
    if (bytes.length > IMPORT_LIMIT) return `the file is larger than ${IMPORT_LIMIT >> 20} MB: it is not a save of this game`;
    try {
      const r = await fetch(`/import${this.query()}`, {
        method: "POST",
        headers: { "Content-Type": "application/octet-stream" },
        body: bytes as Uint8Array<ArrayBuffer>,
      });
      if (!r.ok) return (await r.text()).trim() || `${r.status} ${r.statusText}`;
      const answer = (await r.json()) as { taken: boolean; reason?: string };
      return answer.taken ? null : (answer.reason ?? "");
    } catch (error) {
      return String(error);
    }
  }

  private query(): string {
    const token = new URLSearchParams(location.search).get("token");
    return token ? `?token=${encodeURIComponent(token)}` : "";
  }

  private connect(): void {
    const scheme = location.protocol === "https:" ? "wss" : "ws";
    const url = `${scheme}://${location.host}/ws${this.query()}`;
    const socket = new WebSocket(url);
    this.socket = socket;
    socket.onopen = () => {
      this.retryMs = 500;
      this.onOpen();
    };
    socket.onmessage = (event) => {
      if (typeof event.data !== "string") return;
      let message: ServerMessage;
      try {
        message = JSON.parse(event.data) as ServerMessage;
      } catch {
        return;
      }
      this.onMessage(message);
    };
    socket.onclose = (event) => {
      if (this.socket !== socket) return;
      this.socket = null;
      this.onClose(event.reason);
      if (this.stopped) return;
      this.timer = window.setTimeout(() => this.connect(), this.retryMs);
      this.retryMs = Math.min(this.retryMs * 2, 5000);
    };
  }
}
