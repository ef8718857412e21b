import * as THREE from "three";

// The scene names pictures by sprite name; those drawn for the game live in
// src/sprites/<name>.svg. A name without a picture is drawn as a plain
// colour (buttons, panels, bars).
const files = import.meta.glob("./sprites/*.svg", { eager: true, query: "?url", import: "default" }) as Record<
  string,
  string
>;
const urls = new Map(Object.entries(files).map(([path, url]) => [path.replace(/^.*\/([^/]+)\.svg$/, "$1"), url]));

export function spriteUrl(name: string): string | undefined {
  return urls.get(name);
}

// The pictures loaded so far, by file: a picture drawn again (a bar that
// fills) does not load its file again.
const loaded = new Map<string, HTMLImageElement>();
// What each canvas is to show once its picture has loaded.
const wanted = new WeakMap<HTMLCanvasElement, { picture: HTMLImageElement; fill: number; texture: THREE.Texture }>();

// A picture for the 3D scene, drawn anew on its canvas now or once its file
// has loaded (then its texture is marked for upload): the part past `fill`
// (from the left) is faded, as a partly filled image shows. False when the
// name has no picture.
export function drawSprite(canvas: HTMLCanvasElement, texture: THREE.Texture, name: string, fill: number): boolean {
  const url = spriteUrl(name);
  if (!url) return false;
  if (canvas.width !== 128 || canvas.height !== 128) canvas.width = canvas.height = 128;
  let picture = loaded.get(url);
  if (!picture) {
    picture = new Image();
    picture.src = url;
    loaded.set(url, picture);
  }
  wanted.set(canvas, { picture, fill, texture });
  if (picture.complete && picture.naturalWidth > 0) paint(canvas, picture);
  else {
    // Blank until then (a canvas may have shown something else).
    canvas.getContext("2d")!.clearRect(0, 0, 128, 128);
    picture.addEventListener("load", () => paint(canvas, picture), { once: true });
  }
  return true;
}

// A canvas given to something else: a picture still loading for it is not
// drawn on it.
export function forgetSprite(canvas: HTMLCanvasElement): void {
  wanted.delete(canvas);
}

function paint(canvas: HTMLCanvasElement, picture: HTMLImageElement): void {
  const want = wanted.get(canvas);
  if (!want || want.picture !== picture) return;
  const ctx = canvas.getContext("2d")!;
  ctx.clearRect(0, 0, 128, 128);
  const f = Math.max(0, Math.min(1, want.fill));
  ctx.globalAlpha = f < 1 ? 0.35 : 1;
  ctx.drawImage(picture, 0, 0, 128, 128);
  ctx.globalAlpha = 1;
  if (f < 1 && f > 0) {
    ctx.save();
    ctx.beginPath();
    ctx.rect(0, 0, 128 * f, 128);
    ctx.clip();
    ctx.drawImage(picture, 0, 0, 128, 128);
    ctx.restore();
  }
  want.texture.needsUpdate = true;
}
