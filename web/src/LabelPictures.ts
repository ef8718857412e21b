import type * as THREE from "three";
import { drawText, type TextImage } from "./textTexture";
import { labelTexture } from "./models/signs";

interface Shared {
  image: TextImage;
  canvas: HTMLCanvasElement;
  users: number;
}

// The world's text labels drawn once for each text, colour and backing,
// and shared by every label that shows the same: the coins' labels over the
// checkouts repeat the same few prices, a storage's count goes up and down
// through the same numbers. Drawing a label (its letters with a rim and a
// soft shadow) and sending its picture to the GPU is what a changing label
// cost most; a text seen again costs nothing. The last pictures no label
// shows any more are kept for a while, for the next label that says the
// same, and the canvases of those let go serve the next new ones (a new
// canvas's drawing context costs more than drawing on it).
export class LabelPictures {
  private readonly shared = new Map<string, Shared>();
  // Unused pictures, oldest first.
  private readonly spare = new Set<string>();
  private readonly canvases: HTMLCanvasElement[] = [];

  constructor(
    private readonly draw: typeof drawText = drawText,
    private readonly newCanvas: () => HTMLCanvasElement = () => document.createElement("canvas"),
    private readonly keep = 48,
  ) {}

  // The picture of this text, drawn now if no label has it; the caller
  // gives it back (release) when its label says something else or goes.
  take(text: string, color: string, background: string | null): { key: string; image: TextImage } {
    const key = JSON.stringify([text, color, background]);
    let s = this.shared.get(key);
    if (!s) {
      const canvas = this.canvases.pop() ?? this.newCanvas();
      const drawn = this.draw(canvas, text, color, background);
      const texture: THREE.CanvasTexture = labelTexture(canvas);
      texture.userData.shared = true;
      this.shared.set(key, (s = { image: { texture, ...drawn }, canvas, users: 0 }));
    }
    if (s.users++ === 0) this.spare.delete(key);
    return { key, image: s.image };
  }

  release(key: string): void {
    const s = this.shared.get(key);
    if (!s || --s.users > 0) return;
    this.spare.add(key);
    for (const old of this.spare) {
      if (this.spare.size <= this.keep) break;
      this.spare.delete(old);
      this.free(old);
    }
  }

  // Every picture is drawn anew when next asked for (the font arrived): the
  // labels that show one take it again at once.
  clear(): void {
    for (const key of [...this.shared.keys()]) this.free(key);
    this.spare.clear();
  }

  get size(): number {
    return this.shared.size;
  }

  private free(key: string): void {
    const s = this.shared.get(key)!;
    s.image.texture.dispose();
    this.shared.delete(key);
    if (this.canvases.length < 16) this.canvases.push(s.canvas);
  }
}
