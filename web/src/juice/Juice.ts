import type { SceneModel } from "../sceneModel";

const MONEY = "/Ui/Hud/Money";
const LEVEL = "/Ui/Hud/Level";
const COUNT_SECONDS = 0.6;
// Taps buzz briefly unless the player has switched it off.
export const HAPTICS_KEY = "dulcora.haptics";

// A figure written with digit groups ("12 345", "1,234"), with whatever
// comes before and after it ("$", "K").
interface Figure {
  before: string;
  after: string;
  value: number;
  separator: string;
}

export function parseFigure(text: string): Figure | undefined {
  const m = /^(\D*?)(\d{1,3}(?:([ \u00a0\u202f,])\d{3})*|\d+)(\D*)$/.exec(text);
  if (!m) return undefined;
  const separator = m[3] ?? "";
  const value = Number(m[2].split(separator || "\u0000").join(""));
  if (!Number.isFinite(value)) return undefined;
  return { before: m[1], after: m[4], value, separator };
}

export function formatFigure(f: Figure, value: number): string {
  const digits = String(Math.round(value));
  const grouped = f.separator ? digits.replace(/\B(?=(\d{3})+(?!\d))/g, f.separator) : digits;
  return f.before + grouped + f.after;
}

// The feel of the game beyond what the scene says: the money counting up to
// its new figure, confetti at a level-up, sparks off the interface, a buzz on taps.
export class Juice {
  private money: { from: number; to: Figure; t: number; text: string } | undefined;
  private shown = "";
  private level = "";
  // Less motion (the player's setting or the system's): no sparks, no confetti.
  calm = false;

  constructor(
    private readonly ui: HTMLElement,
    private readonly model: SceneModel,
  ) {
    document.addEventListener(
      "pointerdown",
      (e) => {
        const target = e.target as HTMLElement | null;
        if (target?.closest(".ui-button:not(.locked)") || target?.id === "world") buzz(8);
      },
      { capture: true },
    );
  }

  reset(): void {
    this.money = undefined;
    this.shown = String(this.textAt(MONEY) ?? "");
    this.level = String(this.textAt(LEVEL) ?? "");
  }



  // After each frame of the scene: a level gained is celebrated, and the
  // money counts up when it grew.
  update(): void {
    const level = this.textAt(LEVEL);
    if (level !== undefined && level !== this.level) {
      const before = parseFigure(this.level.replace(/\s+/g, " ").trim());
      const after = parseFigure(level.replace(/\s+/g, " ").trim());
      if (before && after && before.before === after.before && after.value > before.value) this.confetti(60);
      this.level = level;
    }
    const text = this.textAt(MONEY);
    if (text === undefined || text === this.shown) return;
    const before = parseFigure(this.shown);
    const after = parseFigure(text);
    const element = this.moneyElement();
    this.shown = text;
    if (!before || !after || after.value <= before.value || before.before !== after.before || before.after !== after.after) {
      this.money = undefined;
      return;
    }
    const from = this.money ? this.currentValue() : before.value;
    this.money = { from, to: after, t: 0, text };
    element?.classList.remove("counting");
    void element?.offsetWidth;
    element?.classList.add("counting");
  }

  frame(dt: number): void {
    const m = this.money;
    if (!m) return;
    m.t += dt;
    const element = this.moneyElement();
    const text = element?.querySelector(".ui-text");
    // Only a plain caption is rewritten; the overlay's own markup is left as it is.
    if (!text || text.children.length > 0) {
      this.money = undefined;
      return;
    }
    if (m.t >= COUNT_SECONDS) {
      text.textContent = m.text;
      this.money = undefined;
      return;
    }
    text.textContent = formatFigure(m.to, this.currentValue());
  }

  private currentValue(): number {
    const m = this.money!;
    const u = Math.min(1, m.t / COUNT_SECONDS);
    const eased = 1 - Math.pow(1 - u, 3);
    return m.from + (m.to.value - m.from) * eased;
  }

  private textAt(path: string): string | undefined {
    const id = this.model.find(path);
    const v = id === undefined ? undefined : this.model.component(id, "Text")?.fields.text;
    return typeof v === "string" ? v : undefined;
  }

  private moneyElement(): HTMLElement | null {
    return this.ui.querySelector<HTMLElement>(`.ui[data-path="${MONEY}"]`);
  }

  // A few sparks flying off an interface element.
  sparkle(id: number): void {
    const element = this.ui.querySelector<HTMLElement>(`.ui[data-id="${id}"]`);
    if (!element || element.hidden || this.calm) return;
    for (let i = 0; i < 10; ++i) {
      const spark = document.createElement("i");
      spark.className = "spark";
      const a = (i / 10) * Math.PI * 2;
      spark.style.setProperty("--dx", `${Math.cos(a) * 60}%`);
      spark.style.setProperty("--dy", `${Math.sin(a) * 60}%`);
      element.appendChild(spark);
      window.setTimeout(() => spark.remove(), 800);
    }
  }

  // Paper confetti falling over the whole screen.
  confetti(n: number): void {
    if (this.calm) return;
    const layer = document.createElement("div");
    layer.className = "confetti";
    const colors = ["#e8577e", "#ffd166", "#7fd1b9", "#9fd3f0", "#c084fc", "#f4b63a"];
    for (let i = 0; i < n; ++i) {
      const p = document.createElement("i");
      p.style.left = `${Math.random() * 100}%`;
      p.style.background = colors[i % colors.length];
      p.style.animationDelay = `${Math.random() * 0.4}s`;
      p.style.animationDuration = `${1.6 + Math.random() * 1.2}s`;
      p.style.setProperty("--drift", `${(Math.random() - 0.5) * 160}px`);
      p.style.setProperty("--spin", `${(Math.random() - 0.5) * 1440}deg`);
      layer.appendChild(p);
    }
    document.getElementById("services")?.appendChild(layer);
    window.setTimeout(() => layer.remove(), 3400);
  }
}

function buzz(ms: number): void {
  try {
    if (localStorage.getItem(HAPTICS_KEY) === "off") return;
  } catch {
    // no storage: the default holds
  }
  const vibrate = (navigator as Navigator & { vibrate?: (ms: number) => boolean }).vibrate;
  if (typeof vibrate === "function") vibrate.call(navigator, ms);
}
