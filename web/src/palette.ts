// Colours for things the client has no picture of: sprites, textures and
// sound clips are named, not shipped, so each name gets a stable look.

export interface Rgba {
  r: number;
  g: number;
  b: number;
  a: number;
}

export function parseColor(value: unknown, fallback: Rgba = { r: 255, g: 255, b: 255, a: 255 }): Rgba {
  if (typeof value !== "string") return fallback;
  const m = /^#([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})([0-9a-f]{2})?$/i.exec(value);
  if (!m) return fallback;
  return {
    r: Number.parseInt(m[1], 16),
    g: Number.parseInt(m[2], 16),
    b: Number.parseInt(m[3], 16),
    a: m[4] ? Number.parseInt(m[4], 16) : 255,
  };
}

export function hashOf(name: string): number {
  let h = 2166136261;
  for (let i = 0; i < name.length; ++i) {
    h ^= name.charCodeAt(i);
    h = Math.imul(h, 16777619);
  }
  return h >>> 0;
}

// Colour words in a sprite's name say what it looks like; other names get
// a soft colour of their own.
const WORDS: [string, Rgba][] = [
  ["green", { r: 92, g: 190, b: 110, a: 255 }],
  ["red", { r: 225, g: 85, b: 85, a: 255 }],
  ["blue", { r: 80, g: 145, b: 230, a: 255 }],
  ["yellow", { r: 246, g: 200, b: 70, a: 255 }],
  ["orange", { r: 245, g: 150, b: 60, a: 255 }],
  ["purple", { r: 160, g: 105, b: 210, a: 255 }],
  ["pink", { r: 240, g: 140, b: 180, a: 255 }],
  ["grey", { r: 150, g: 150, b: 158, a: 255 }],
  ["gray", { r: 150, g: 150, b: 158, a: 255 }],
  ["white", { r: 250, g: 250, b: 250, a: 255 }],
  ["black", { r: 40, g: 40, b: 46, a: 255 }],
];

// The interface's own surfaces, in the game's palette.
const NAMED: Record<string, Rgba> = {
  window: { r: 255, g: 246, b: 230, a: 255 },
  panel: { r: 255, g: 246, b: 230, a: 255 },
  button: { r: 246, g: 164, b: 72, a: 255 },
  buy_on: { r: 92, g: 194, b: 110, a: 255 },
  buy_off: { r: 190, g: 180, b: 194, a: 255 },
  bar: { r: 79, g: 195, b: 161, a: 255 },
  shade: { r: 20, g: 12, b: 28, a: 255 },
};

// A control's two pictures: "…_on" can be used (green, "go"), "…_off" cannot
// (grey), whatever else the name says.
const ON: Rgba = { r: 92, g: 190, b: 110, a: 255 };
const OFF: Rgba = { r: 150, g: 150, b: 158, a: 255 };

export function spriteColor(name: string): Rgba {
  const named = NAMED[name];
  if (named) return named;
  const lower = name.toLowerCase();
  if (lower.endsWith("_on")) return ON;
  if (lower.endsWith("_off")) return OFF;
  for (const [word, color] of WORDS) if (lower.includes(word)) return color;
  const hue = hashOf(name) % 360;
  return hslToRgb(hue, 0.45, 0.72);
}

export function tint(a: Rgba, b: Rgba): Rgba {
  return { r: (a.r * b.r) / 255, g: (a.g * b.g) / 255, b: (a.b * b.b) / 255, a: (a.a * b.a) / 255 };
}

export function css(c: Rgba, alphaScale = 1): string {
  return `rgba(${Math.round(c.r)}, ${Math.round(c.g)}, ${Math.round(c.b)}, ${((c.a / 255) * alphaScale).toFixed(3)})`;
}

function hslToRgb(h: number, s: number, l: number): Rgba {
  const k = (n: number) => (n + h / 30) % 12;
  const a = s * Math.min(l, 1 - l);
  const f = (n: number) => l - a * Math.max(-1, Math.min(k(n) - 3, Math.min(9 - k(n), 1)));
  return { r: f(0) * 255, g: f(8) * 255, b: f(4) * 255, a: 255 };
}
