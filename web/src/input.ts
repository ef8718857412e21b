import type { Connection } from "./connection";
import type { TouchPhase, TouchPoint } from "./protocol";
import type { Stage } from "./stage";
import type { World } from "./world";

const DRAG_START_PX = 8;
// Movement is sent at most this often (the server limits messages a second).
const MOVE_INTERVAL_MS = 25;

interface Finger {
  startX: number;
  startY: number;
  x: number;
  y: number;
  dx: number; // reference pixels not yet sent
  dy: number;
  dragging: boolean;
  began: boolean;
  ending?: TouchPhase;
}

// Mouse and fingers on the world: a press that does not travel is a tap on
// what lies under it; one that travels is a touch gesture that the game reads
// itself (it pans the camera).
export class PointerInput {
  private readonly fingers = new Map<number, Finger>();
  private timer: number | undefined;
  private lastSent = 0;

  constructor(
    private readonly canvas: HTMLCanvasElement,
    private readonly stage: Stage,
    private readonly world: World,
    private readonly connection: Connection,
    private readonly onGesture: () => void,
  ) {
    canvas.addEventListener("pointerdown", (e) => this.down(e));
    canvas.addEventListener("pointermove", (e) => this.move(e));
    canvas.addEventListener("pointerup", (e) => this.up(e, "ended"));
    canvas.addEventListener("pointercancel", (e) => this.up(e, "canceled"));
    canvas.addEventListener("contextmenu", (e) => e.preventDefault());
  }

  private down(e: PointerEvent): void {
    this.onGesture();
    if (e.pointerType === "mouse" && e.button !== 0) return;
    this.canvas.setPointerCapture(e.pointerId);
    const dragging = [...this.fingers.values()].some((f) => f.dragging);
    this.fingers.set(e.pointerId, {
      startX: e.clientX,
      startY: e.clientY,
      x: e.clientX,
      y: e.clientY,
      dx: 0,
      dy: 0,
      dragging,
      began: false,
    });
    if (dragging) this.flush();
  }

  private move(e: PointerEvent): void {
    const f = this.fingers.get(e.pointerId);
    if (!f) return;
    const s = this.stage.scale;
    f.dx += (e.clientX - f.x) / s;
    f.dy -= (e.clientY - f.y) / s; // the game's screen has y up
    f.x = e.clientX;
    f.y = e.clientY;
    if (!f.dragging && Math.hypot(f.x - f.startX, f.y - f.startY) > DRAG_START_PX) {
      for (const other of this.fingers.values()) other.dragging = true;
      this.flush();
      return;
    }
    if (f.dragging) this.schedule();
  }

  private up(e: PointerEvent, phase: TouchPhase): void {
    const f = this.fingers.get(e.pointerId);
    if (!f) return;
    if (!f.dragging) {
      this.fingers.delete(e.pointerId);
      if (phase === "ended" && this.fingers.size === 0) {
        const hit = this.world.pick(e.clientX, e.clientY, this.canvas.getBoundingClientRect());
        if (hit?.press) this.world.pressed(hit.id);
        if (hit) this.connection.send({ type: hit.press ? "press" : "tap", id: hit.id });
      }
      return;
    }
    f.ending = phase;
    this.flush();
  }

  private schedule(): void {
    if (this.timer !== undefined) return;
    const wait = Math.max(0, MOVE_INTERVAL_MS - (performance.now() - this.lastSent));
    this.timer = window.setTimeout(() => {
      this.timer = undefined;
      this.flush();
    }, wait);
  }

  private flush(): void {
    window.clearTimeout(this.timer);
    this.timer = undefined;
    const touches: TouchPoint[] = [];
    for (const [id, f] of this.fingers) {
      if (!f.dragging) continue;
      const [x, y] = this.stage.toScreen(f.x, f.y);
      let phase: TouchPhase;
      if (!f.began) {
        phase = "began";
        f.began = true;
      } else if (f.ending) {
        phase = f.ending;
      } else {
        phase = f.dx !== 0 || f.dy !== 0 ? "moved" : "stationary";
      }
      const point: TouchPoint = { x, y, dx: 0, dy: 0, phase };
      if (phase !== "began") {
        point.dx = f.dx;
        point.dy = f.dy;
        f.dx = f.dy = 0;
      }
      touches.push(point);
      if (f.ending) this.fingers.delete(id);
    }
    if (touches.length === 0) return;
    this.lastSent = performance.now();
    this.connection.send({ type: "touch", phase: touches[0].phase!, touches: touches.slice(0, 10) });
    // A finger that began with movement owed sends it next.
    if ([...this.fingers.values()].some((f) => f.dragging && (f.dx !== 0 || f.dy !== 0))) this.schedule();
  }
}
