import type { SceneModel } from "./sceneModel";

// Tells assistive technology what changes on the HUD: the money (at most
// every few seconds, or a busy shop would never let it speak), the level at
// once. Toasts announce themselves.
const MONEY = "/Ui/Hud/Money";
const LEVEL = "/Ui/Hud/Level";
const MONEY_EVERY_MS = 5000;

export class Announcer {
  private readonly region = document.createElement("div");
  private money = "";
  private level = "";
  private lastMoneyAt = 0;
  private moneyTimer: number | undefined;

  constructor(
    root: HTMLElement,
    private readonly model: SceneModel,
  ) {
    this.region.id = "announcer";
    this.region.className = "visually-hidden";
    this.region.setAttribute("role", "status");
    this.region.setAttribute("aria-live", "polite");
    root.appendChild(this.region);
  }

  clear(): void {
    this.money = this.level = "";
  }

  refresh(): void {
    const level = this.textOf(LEVEL);
    if (level && level !== this.level) {
      const first = this.level === "";
      this.level = level;
      if (!first) this.say(level);
    }
    const money = this.textOf(MONEY);
    if (!money || money === this.money) return;
    const first = this.money === "";
    this.money = money;
    if (first) return;
    const wait = this.lastMoneyAt + MONEY_EVERY_MS - performance.now();
    window.clearTimeout(this.moneyTimer);
    if (wait <= 0) this.sayMoney();
    else this.moneyTimer = window.setTimeout(() => this.sayMoney(), wait);
  }

  private sayMoney(): void {
    this.lastMoneyAt = performance.now();
    this.say(`$ ${this.money}`);
  }

  private say(text: string): void {
    this.region.textContent = text;
  }

  private textOf(path: string): string {
    const id = this.model.find(path);
    if (id === undefined) return "";
    return String(this.model.component(id, "Text")?.fields.text ?? "").replace(/<[^>]*>/g, " ").trim();
  }
}
