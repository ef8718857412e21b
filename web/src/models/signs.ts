import * as THREE from "three";
import { parseRichText } from "../richText";

export const FONT_STACK = `"Nunito Variable", "Nunito", system-ui, "Segoe UI", "Noto Sans", "DejaVu Sans", "Noto Color Emoji", sans-serif`;

// A canvas's picture as a label's or a sign's texture: in sRGB, and sharp
// when seen at a slant.
export function labelTexture(canvas: HTMLCanvasElement): THREE.CanvasTexture {
  const texture = new THREE.CanvasTexture(canvas);
  texture.colorSpace = THREE.SRGBColorSpace;
  texture.anisotropy = 4;
  return texture;
}

export interface SignImage {
  texture: THREE.CanvasTexture;
  aspect: number;
  // The caption's font size as a share of the picture's height.
  font: number;
}

function plain(source: string): string {
  return parseRichText(source)
    .map((line) => line.map((r) => r.text).join(""))
    .join(" ");
}

// What a control in the world does, drawn beside its caption: the scene's
// own terms say which.
type Glyph = "up" | "plus" | "person" | "coin" | "cart" | "expand" | "none";
function glyphFor(term: string, label: string): Glyph {
  switch (term) {
    case "Upgrade":
      return "up";
    case "Hire":
    case "Manager":
      return "person";
    case "Sell":
      return "coin";
    case "Buy line":
    case "Open checkout":
      return "cart";
    case "Expand":
      return "expand";
  }
  return label.trim() === "+" ? "none" : "none";
}

function drawGlyph(ctx: CanvasRenderingContext2D, glyph: Glyph, x: number, y: number, r: number): void {
  ctx.save();
  ctx.translate(x, y);
  ctx.fillStyle = "#ffffff";
  ctx.strokeStyle = "#ffffff";
  ctx.lineWidth = r * 0.28;
  ctx.lineCap = ctx.lineJoin = "round";
  switch (glyph) {
    case "up":
      ctx.beginPath();
      ctx.moveTo(0, -r);
      ctx.lineTo(r * 0.9, 0);
      ctx.lineTo(r * 0.35, 0);
      ctx.lineTo(r * 0.35, r);
      ctx.lineTo(-r * 0.35, r);
      ctx.lineTo(-r * 0.35, 0);
      ctx.lineTo(-r * 0.9, 0);
      ctx.closePath();
      ctx.fill();
      break;
    case "person":
      ctx.beginPath();
      ctx.arc(0, -r * 0.45, r * 0.42, 0, Math.PI * 2);
      ctx.fill();
      ctx.beginPath();
      ctx.ellipse(0, r * 0.6, r * 0.8, r * 0.55, 0, Math.PI, 0);
      ctx.fill();
      break;
    case "coin":
      ctx.fillStyle = "#ffd166";
      ctx.beginPath();
      ctx.arc(0, 0, r, 0, Math.PI * 2);
      ctx.fill();
      ctx.strokeStyle = "#c98a17";
      ctx.lineWidth = r * 0.16;
      ctx.beginPath();
      ctx.arc(0, 0, r * 0.7, 0, Math.PI * 2);
      ctx.stroke();
      break;
    case "cart":
      ctx.beginPath();
      ctx.moveTo(-r, -r * 0.6);
      ctx.lineTo(-r * 0.6, -r * 0.6);
      ctx.lineTo(-r * 0.3, r * 0.4);
      ctx.lineTo(r * 0.8, r * 0.4);
      ctx.lineTo(r, -r * 0.3);
      ctx.lineTo(-r * 0.5, -r * 0.3);
      ctx.stroke();
      ctx.beginPath();
      ctx.arc(-r * 0.2, r * 0.85, r * 0.18, 0, Math.PI * 2);
      ctx.arc(r * 0.6, r * 0.85, r * 0.18, 0, Math.PI * 2);
      ctx.fill();
      break;
    case "expand":
      for (const s of [-1, 1]) {
        ctx.beginPath();
        ctx.moveTo(s * r * 0.2, -r * 0.6);
        ctx.lineTo(s * r, 0);
        ctx.lineTo(s * r * 0.2, r * 0.6);
        ctx.stroke();
      }
      break;
  }
  ctx.restore();
}

function shade(color: string, k: number): string {
  const c = new THREE.Color(color);
  const target = k >= 0 ? new THREE.Color("#ffffff") : new THREE.Color("#1c1424");
  c.lerp(target, Math.abs(k));
  return `#${c.getHexString()}`;
}

// A control standing in the world, drawn as a chunky button: a darker rim
// under it, a sheen on top, an icon for what it does and a bold white caption.
export function buttonSign(label: string, term: string, color: string): SignImage {
  const text = plain(label);
  const glyph = glyphFor(term, text);
  const fontPx = 72;
  const canvas = document.createElement("canvas");
  const ctx = canvas.getContext("2d")!;
  const h = 128;
  ctx.font = `900 ${fontPx}px ${FONT_STACK}`;
  const textW = ctx.measureText(text).width;
  const icon = glyph === "none" ? 0 : fontPx * 1.1;
  const w = Math.max(h * 1.2, Math.ceil(textW + icon + 64));
  canvas.width = w;
  canvas.height = h + 12;
  const r = h / 2.4;
  ctx.fillStyle = "rgba(40,20,40,0.25)";
  ctx.beginPath();
  ctx.roundRect(4, 14, w - 8, h - 4, r);
  ctx.fill();
  ctx.fillStyle = shade(color, -0.35);
  ctx.beginPath();
  ctx.roundRect(2, 8, w - 4, h - 4, r);
  ctx.fill();
  const g = ctx.createLinearGradient(0, 0, 0, h);
  g.addColorStop(0, shade(color, 0.25));
  g.addColorStop(1, color);
  ctx.fillStyle = g;
  ctx.beginPath();
  ctx.roundRect(2, 0, w - 4, h - 8, r);
  ctx.fill();
  ctx.fillStyle = "rgba(255,255,255,0.28)";
  ctx.beginPath();
  ctx.roundRect(14, 8, w - 28, h * 0.3, r * 0.6);
  ctx.fill();
  const x0 = (w - textW - icon) / 2;
  if (icon) drawGlyph(ctx, glyph, x0 + icon * 0.42, h / 2 - 4, fontPx * 0.38);
  ctx.font = `900 ${fontPx}px ${FONT_STACK}`;
  ctx.textBaseline = "middle";
  ctx.lineWidth = 10;
  ctx.lineJoin = "round";
  ctx.strokeStyle = shade(color, -0.5);
  ctx.strokeText(text, x0 + icon, h / 2 - 2);
  ctx.fillStyle = "#ffffff";
  ctx.fillText(text, x0 + icon, h / 2 - 2);
  const texture = labelTexture(canvas);
  return { texture, aspect: canvas.width / canvas.height, font: fontPx / canvas.height };
}

// A name plate screwed to a machine or a building: cream enamel, a coloured
// rim, dark lettering.
export function namePlate(label: string, color: string): SignImage {
  const text = plain(label);
  const fontPx = 64;
  const canvas = document.createElement("canvas");
  const ctx = canvas.getContext("2d")!;
  ctx.font = `800 ${fontPx}px ${FONT_STACK}`;
  const textW = ctx.measureText(text).width;
  const h = 100;
  const w = Math.ceil(textW + 96);
  canvas.width = w;
  canvas.height = h;
  ctx.fillStyle = shade(color, -0.3);
  ctx.beginPath();
  ctx.roundRect(0, 0, w, h, 22);
  ctx.fill();
  ctx.fillStyle = "#fff8ec";
  ctx.beginPath();
  ctx.roundRect(7, 7, w - 14, h - 14, 16);
  ctx.fill();
  ctx.fillStyle = shade(color, -0.3);
  for (const x of [24, w - 24]) {
    ctx.beginPath();
    ctx.arc(x, h / 2, 5, 0, Math.PI * 2);
    ctx.fill();
  }
  ctx.font = `800 ${fontPx}px ${FONT_STACK}`;
  ctx.textBaseline = "middle";
  ctx.textAlign = "center";
  ctx.fillStyle = "#2b2233";
  ctx.fillText(text, w / 2, h / 2 + 2);
  const texture = labelTexture(canvas);
  return { texture, aspect: w / h, font: fontPx / h };
}

// The red badge that marks what the player can afford: a disc with "!".
// Every badge with the same label shows the same picture: it is drawn once
// and shared (badges come and go as the money rises and falls).
const badges = new Map<string, SignImage>();

export function badgeSign(label: string): SignImage {
  const known = badges.get(label);
  if (known) return known;
  const canvas = document.createElement("canvas");
  canvas.width = canvas.height = 96;
  const ctx = canvas.getContext("2d")!;
  ctx.fillStyle = "#ffffff";
  ctx.beginPath();
  ctx.arc(48, 48, 46, 0, Math.PI * 2);
  ctx.fill();
  const g = ctx.createRadialGradient(40, 36, 4, 48, 48, 42);
  g.addColorStop(0, "#ff7a6e");
  g.addColorStop(1, "#d93a3a");
  ctx.fillStyle = g;
  ctx.beginPath();
  ctx.arc(48, 48, 40, 0, Math.PI * 2);
  ctx.fill();
  ctx.font = `900 60px ${FONT_STACK}`;
  ctx.textAlign = "center";
  ctx.textBaseline = "middle";
  ctx.fillStyle = "#ffffff";
  ctx.fillText(plain(label) || "!", 48, 52);
  const texture = new THREE.CanvasTexture(canvas);
  texture.colorSpace = THREE.SRGBColorSpace;
  texture.userData.shared = true;
  const image = { texture, aspect: 1, font: 60 / 96 };
  badges.set(label, image);
  return image;
}

// The shared badges are drawn again (the font arrived).
export function forgetBadges(): void {
  for (const b of badges.values()) b.texture.dispose();
  badges.clear();
}

// Why a sign cannot be used now, as a red pill with white lettering, the
// interface's greyed controls' tag: its width at that font, and drawn with
// its top left corner at (x, y). The amount it names follows a coin.
function reasonParts(text: string, missing: string | undefined): [string, string, string] {
  const at = missing ? text.indexOf(missing) : -1;
  return at < 0 ? [text, "", ""] : [text.slice(0, at), missing!, text.slice(at + missing!.length)];
}

function reasonWidth(ctx: CanvasRenderingContext2D, text: string, missing: string | undefined, fontPx: number, h: number): number {
  ctx.font = `800 ${fontPx}px ${FONT_STACK}`;
  const [before, amount, after] = reasonParts(text, missing);
  const coin = amount ? fontPx * 0.95 : 0;
  return Math.ceil(ctx.measureText(before).width + coin + ctx.measureText(amount).width + ctx.measureText(after).width + h * 0.6);
}

function drawReason(ctx: CanvasRenderingContext2D, text: string, missing: string | undefined, fontPx: number, x0: number, y0: number, h: number): void {
  const w = reasonWidth(ctx, text, missing, fontPx, h);
  const lip = Math.round(h * 0.08);
  ctx.fillStyle = "rgba(90, 10, 10, 0.45)";
  ctx.beginPath();
  ctx.roundRect(x0, y0 + lip, w, h - lip, (h - lip) / 2);
  ctx.fill();
  ctx.fillStyle = "#c53030";
  ctx.beginPath();
  ctx.roundRect(x0, y0, w, h - lip, (h - lip) / 2);
  ctx.fill();
  ctx.font = `800 ${fontPx}px ${FONT_STACK}`;
  ctx.textBaseline = "middle";
  const [before, amount, after] = reasonParts(text, missing);
  const coin = amount ? fontPx * 0.95 : 0;
  const y = y0 + (h - lip) / 2 + fontPx * 0.04;
  let x = x0 + h * 0.3;
  ctx.fillStyle = "#ffffff";
  ctx.fillText(before, x, y);
  x += ctx.measureText(before).width;
  if (!amount) return;
  const r = fontPx * 0.36;
  ctx.fillStyle = "#ffd166";
  ctx.beginPath();
  ctx.arc(x + coin / 2 - fontPx * 0.05, y, r, 0, Math.PI * 2);
  ctx.fill();
  ctx.strokeStyle = "#c98a17";
  ctx.lineWidth = r * 0.28;
  ctx.beginPath();
  ctx.arc(x + coin / 2 - fontPx * 0.05, y, r * 0.65, 0, Math.PI * 2);
  ctx.stroke();
  x += coin;
  ctx.fillStyle = "#ffffff";
  ctx.fillText(amount, x, y);
  x += ctx.measureText(amount).width;
  ctx.fillText(after, x, y);
}

// A sign's reason on a tag of its own, for the sign's edge.
export function reasonTag(reason: string, missing?: string): SignImage {
  const fontPx = 44;
  const h = 60;
  const canvas = document.createElement("canvas");
  const ctx = canvas.getContext("2d")!;
  canvas.width = reasonWidth(ctx, reason, missing, fontPx, h);
  canvas.height = h;
  drawReason(ctx, reason, missing, fontPx, 0, 0, h);
  const texture = labelTexture(canvas);
  return { texture, aspect: canvas.width / h, font: fontPx / h };
}
