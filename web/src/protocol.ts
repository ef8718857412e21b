// The messages of the game server's WebSocket (docs/client-protocol.md).

export type Vec3 = [number, number, number];
export type Vec2 = [number, number];

export interface ComponentState {
  type: string;
  enabled: boolean;
  fields: Record<string, unknown>;
  state?: Record<string, unknown>;
}

export interface ObjectState {
  id: number;
  parent: number | null;
  name: string;
  active: boolean;
  // Local to the parent (the client works out the world placement from them).
  position: Vec3;
  rotation: Vec3;
  scale: Vec3;
  components: ComponentState[];
}

// A changed object carries only what changed; a new one carries everything.
export type ObjectChange = Partial<ObjectState> & { id: number };

export interface SceneMessage {
  type: "scene";
  run: number;
  frame: number;
  screen: Vec2;
  cursor: string;
  keepAwake: boolean;
  // The languages the game may be played in ("en", "ru") and the current one.
  languages: string[];
  language: string;
  // The locale table of that language: term to text, the page's own texts among them.
  texts?: Record<string, string>;
  objects: ObjectState[];
}

export interface DeltaMessage {
  type: "delta";
  frame: number;
  objects?: ObjectChange[];
  removed?: number[];
  triggers?: { id: number; trigger: string }[];
  sounds?: { id: number; clip: string; volume: number; count: number }[];
  particles?: { id: number; count: number }[];
  cursor?: string;
  keepAwake?: boolean;
  screen?: Vec2;
}

export interface RefusedMessage {
  type: "refused";
  reason: string;
  request?: string;
  id?: number;
}

// The player's settings, kept by the game in the save (docs/client-protocol.md).
export interface SettingsValues {
  musicMuted: boolean;
  musicVolume: number;
  effectsMuted: boolean;
  effectsVolume: number;
  notation: "letters" | "scientific" | "engineering";
  reduceMotion: boolean;
  vibration: boolean;
  reminders: boolean;
  hints: boolean;
}

export interface SettingsMessage {
  type: "settings";
  values: SettingsValues;
  version: string;
  save: string;
}

// What the game offers for the time it was closed (docs/client-protocol.md).
export interface AwayMessage {
  type: "away";
  window: number | null;
  button: number | null;
  seconds: number;
  creditedMinutes: number;
  capped: boolean;
  total: number;
  totalText: string;
  doubledText: string;
  lines: { line: number; amount: number; text: string }[];
  forfeit: number[];
}

// What the host recorded of play, for the statistics window's second tab.
export interface PlayMinute {
  sales: number;
  rewards: number;
  offline: number;
}
export interface PlayMessage {
  type: "play";
  window: number | null;
  minutes: PlayMinute[];
  perMinute: PlayMinute;
  limit: string;
  sinceBought: number;
  totals: { earned: number; made: number; served: number; played: number };
  texts: { sales: string; rewards: string; offline: string; earned: string; made: string; served: string };
}

// The save does not open: the backups to choose from.
export interface RecoveryMessage {
  type: "recovery";
  save: string;
  problem: string;
  backups: { name: string; time: string; money: string; opens: boolean; problem: string }[];
}

export type ServerMessage =
  | SceneMessage
  | DeltaMessage
  | RefusedMessage
  | { type: "purchase"; product: string | null; price: string }
  | { type: "ad"; showing: boolean }
  | { type: "url"; url: string }
  | { type: "notification"; channel: string; title: string; text: string }
  | SettingsMessage
  | AwayMessage
  | PlayMessage
  | RecoveryMessage
  | { type: "restored"; backup: string; aside: string }
  | { type: "imported"; ok: boolean; reason?: string }
  | { type: "export"; name: string; data: string }
  | { type: "saving"; ok: boolean; message?: string }
  | { type: "ended" };

export type TouchPhase = "began" | "moved" | "stationary" | "ended" | "canceled";

export interface TouchPoint {
  x: number;
  y: number;
  dx: number;
  dy: number;
  phase?: TouchPhase;
}

export type ClientMessage =
  | { type: "tap"; id: number }
  | { type: "press"; id: number }
  | { type: "touch"; phase: TouchPhase; touches: TouchPoint[] }
  | { type: "viewport"; w: number; h: number }
  | { type: "pause" }
  | { type: "resume" }
  | { type: "quit" }
  | { type: "purchase"; action: "confirm" | "cancel" }
  | { type: "ad-closed"; rewarded: boolean }
  | { type: "language"; value: string }
  | { type: "settings"; values: Partial<SettingsValues> }
  | { type: "restore"; backup: string }
  | { type: "export" };
