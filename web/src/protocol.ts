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

export type ServerMessage =
  | SceneMessage
  | DeltaMessage
  | RefusedMessage
  | { type: "purchase"; product: string | null; price: string }
  | { type: "ad"; showing: boolean }
  | { type: "url"; url: string }
  | { type: "notification"; channel: string; title: string; text: string }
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
  | { type: "language"; value: string };
