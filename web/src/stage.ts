// The game's screen inside the window: portrait, 1080 reference pixels wide
// (the game's interface is laid out on a 1080x1920 screen). A desktop window
// shows it letterboxed; a phone uses its own height, up to 9:21.

import { safeArea } from "./safeArea";

export const REFERENCE_WIDTH = 1080;
const MIN_ASPECT = 16 / 9; // height / width
const MAX_ASPECT = 21 / 9;

export class Stage {
  width = 0; // CSS pixels
  height = 0;
  left = 0;
  top = 0;

  constructor(private readonly element: HTMLElement) {}

  layout(): boolean {
    const area = safeArea();
    const ww = area.width;
    const wh = area.height;
    let w = ww;
    let h = wh;
    if (h / w < MIN_ASPECT) w = h / MIN_ASPECT;
    else if (h / w > MAX_ASPECT) h = w * MAX_ASPECT;
    w = Math.floor(w);
    h = Math.floor(h);
    const changed = w !== this.width || h !== this.height;
    this.width = w;
    this.height = h;
    this.left = Math.floor(area.left + (ww - w) / 2);
    this.top = Math.floor(area.top + (wh - h) / 2);
    Object.assign(this.element.style, {
      width: `${w}px`,
      height: `${h}px`,
      left: `${this.left}px`,
      top: `${this.top}px`,
    });
    this.element.style.setProperty("--unit", `${this.scale}px`);
    return changed;
  }

  // CSS pixels per reference pixel.
  get scale(): number {
    return this.width / REFERENCE_WIDTH;
  }

  // The screen size the game is told, in reference pixels.
  get referenceSize(): [number, number] {
    return [REFERENCE_WIDTH, Math.round(this.height / this.scale)];
  }

  // A window point as the game's screen point: reference pixels, origin at
  // the bottom left.
  toScreen(clientX: number, clientY: number): [number, number] {
    return [(clientX - this.left) / this.scale, (this.top + this.height - clientY) / this.scale];
  }
}
