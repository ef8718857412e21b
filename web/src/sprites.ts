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

// A picture for the 3D scene; the part past `fill` (from the left) is faded,
// as a partly filled image shows. The texture fills in once the file loads.
export function spriteTexture(name: string, fill: number): THREE.CanvasTexture | undefined {
  const url = spriteUrl(name);
  if (!url) return undefined;
  const canvas = document.createElement("canvas");
  canvas.width = canvas.height = 128;
  const texture = new THREE.CanvasTexture(canvas);
  texture.colorSpace = THREE.SRGBColorSpace;
  const picture = new Image();
  picture.onload = () => {
    const ctx = canvas.getContext("2d")!;
    const f = Math.max(0, Math.min(1, fill));
    ctx.globalAlpha = f < 1 ? 0.35 : 1;
    ctx.drawImage(picture, 0, 0, 128, 128);
    if (f < 1 && f > 0) {
      ctx.globalAlpha = 1;
      ctx.save();
      ctx.beginPath();
      ctx.rect(0, 0, 128 * f, 128);
      ctx.clip();
      ctx.drawImage(picture, 0, 0, 128, 128);
      ctx.restore();
    }
    texture.needsUpdate = true;
  };
  picture.src = url;
  return texture;
}
