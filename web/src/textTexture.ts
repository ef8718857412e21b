import * as THREE from "three";
import { parseRichText } from "./richText";
import { FONT_STACK, labelTexture } from "./models/signs";

export interface TextImage {
  texture: THREE.CanvasTexture;
  aspect: number; // width / height
  lines: number;
  pixelHeight: number; // of the canvas; one line's font is 64 pixels
  pixelWidth: number;
  pad: number; // the canvas's margin around the letters, in pixels
}

// A label drawn on a canvas, for sprites in the 3D scene. `background` null
// leaves it transparent with an outline so it reads on anything.
export function textTexture(source: string, color: string, background: string | null): TextImage {
  const canvas = document.createElement("canvas");
  const texture = labelTexture(canvas);
  return { texture, ...drawText(canvas, source, color, background) };
}

// Draws a label anew on its canvas (a label whose text changes keeps its
// canvas and texture: the caller marks the texture for upload).
export function drawText(canvas: HTMLCanvasElement, source: string, color: string, background: string | null): Omit<TextImage, "texture"> {
  const lines = parseRichText(source);
  const fontPx = 64;
  const pad = background ? 24 : 12;
  const lineHeight = fontPx * 1.2;
  const ctx = canvas.getContext("2d")!;
  const font = (bold: boolean, italic: boolean) =>
    `${italic ? "italic " : ""}${bold ? "900" : "800"} ${fontPx}px ${FONT_STACK}`;
  let width = 0;
  const widths = lines.map((line) =>
    line.reduce((w, run) => {
      ctx.font = font(!!run.bold, !!run.italic);
      return w + ctx.measureText(run.text).width;
    }, 0),
  );
  for (const w of widths) width = Math.max(width, w);
  const [cw, ch] = [Math.max(8, Math.ceil(width + pad * 2)), Math.max(8, Math.ceil(lines.length * lineHeight + pad * 2))];
  // A new size clears the canvas and its drawing state; the same size is cleared here.
  if (canvas.width !== cw || canvas.height !== ch) {
    canvas.width = cw;
    canvas.height = ch;
  } else ctx.clearRect(0, 0, cw, ch);
  if (background) {
    ctx.fillStyle = background;
    const r = Math.min(canvas.height / 2, 32);
    ctx.beginPath();
    ctx.roundRect(0, 0, canvas.width, canvas.height, r);
    ctx.fill();
  }
  ctx.textBaseline = "middle";
  lines.forEach((line, i) => {
    let x = (canvas.width - widths[i]) / 2;
    const y = pad + lineHeight * (i + 0.5);
    for (const run of line) {
      ctx.font = font(!!run.bold, !!run.italic);
      if (!background) {
        // A soft shadow under a white rim: the label stands off the ground.
        ctx.save();
        ctx.shadowColor = "rgba(43, 34, 51, 0.35)";
        ctx.shadowOffsetY = 4;
        ctx.shadowBlur = 6;
        ctx.lineWidth = 12;
        ctx.strokeStyle = "rgba(255,255,255,0.95)";
        ctx.lineJoin = "round";
        ctx.strokeText(run.text, x, y);
        ctx.restore();
      }
      ctx.fillStyle = run.color ?? color;
      ctx.fillText(run.text, x, y);
      x += ctx.measureText(run.text).width;
    }
  });
  return { aspect: canvas.width / canvas.height, lines: lines.length, pixelHeight: canvas.height, pixelWidth: canvas.width, pad };
}

// Stripes for a surface the game scrolls (conveyor belts), in the colour its
// texture name suggests.
export function stripeTexture(color: string): THREE.CanvasTexture {
  const canvas = document.createElement("canvas");
  canvas.width = 64;
  canvas.height = 64;
  const ctx = canvas.getContext("2d")!;
  ctx.fillStyle = color;
  ctx.fillRect(0, 0, 64, 64);
  ctx.fillStyle = "rgba(0,0,0,0.18)";
  ctx.fillRect(0, 0, 64, 16);
  ctx.fillRect(0, 32, 64, 16);
  const texture = new THREE.CanvasTexture(canvas);
  texture.colorSpace = THREE.SRGBColorSpace;
  texture.wrapS = THREE.RepeatWrapping;
  texture.wrapT = THREE.RepeatWrapping;
  return texture;
}

export function dotTexture(color: string): THREE.CanvasTexture {
  const canvas = document.createElement("canvas");
  canvas.width = 32;
  canvas.height = 32;
  const ctx = canvas.getContext("2d")!;
  const g = ctx.createRadialGradient(16, 16, 2, 16, 16, 15);
  g.addColorStop(0, color);
  g.addColorStop(1, "rgba(255,255,255,0)");
  ctx.fillStyle = g;
  ctx.fillRect(0, 0, 32, 32);
  const texture = new THREE.CanvasTexture(canvas);
  texture.colorSpace = THREE.SRGBColorSpace;
  return texture;
}

// A sprite's stand-in picture: a rounded tile in its colour, filled from
// the left by `fill` (a bar when less than full), drawn anew on its canvas
// (a bar that fills keeps it).
export function drawPicture(canvas: HTMLCanvasElement, color: string, fill: number): void {
  if (canvas.width !== 128 || canvas.height !== 128) canvas.width = canvas.height = 128;
  const ctx = canvas.getContext("2d")!;
  ctx.clearRect(0, 0, 128, 128);
  ctx.save();
  ctx.beginPath();
  ctx.roundRect(0, 0, 128, 128, 20);
  ctx.clip();
  if (fill < 1) {
    ctx.globalAlpha = 0.3;
    ctx.fillStyle = color;
    ctx.fillRect(0, 0, 128, 128);
    ctx.globalAlpha = 1;
  }
  ctx.fillStyle = color;
  ctx.fillRect(0, 0, 128 * Math.max(0, Math.min(1, fill)), 128);
  ctx.restore();
}
