import type { AwayMessage } from "./protocol";
import type { SceneModel } from "./sceneModel";
import { confirmLoss } from "./confirmDialog";
import { duration, t } from "./texts";

// "While you were away", told beside the game's own offline window while that
// window is shown: how long, whether the cap was reached, each checkout's
// share and the doubled amount. Closing the window without collecting
// forfeits the amount, so the page asks once before it lets that press go.
export class AwayReport {
  private report: AwayMessage | null = null;
  private readonly card = document.createElement("section");

  constructor(
    private readonly root: HTMLElement,
    private readonly model: SceneModel,
  ) {
    this.card.className = "away-report";
    this.card.setAttribute("aria-labelledby", "away-title");
    this.card.hidden = true;
    root.appendChild(this.card);
  }

  clear(): void {
    this.report = null;
    this.card.hidden = true;
  }

  take(m: AwayMessage): void {
    this.report = m;
    this.render();
    this.refresh();
  }

  // Shown while the game shows its window.
  refresh(): void {
    this.card.hidden = !this.windowShown();
  }

  // A press of a control that would forfeit the amount is asked about first.
  async guard(id: number, press: () => void): Promise<void> {
    const r = this.report;
    if (!r || !r.forfeit.includes(id) || !this.windowShown()) return press();
    const go = await confirmLoss(this.root, t("Close without collecting?"), t("The {amount} earned while you were away will be lost.", { amount: r.totalText }), t("Lose it"), t("Keep it"));
    if (go) {
      this.report = null;
      this.card.hidden = true;
      press();
    }
  }

  // A new run (another language or notation) starts the game again, and an
  // amount not collected by then is gone: asked first.
  async beforeRestart(go: () => void): Promise<void> {
    const r = this.report;
    const open = r !== null && [r.window, r.button].some((id) => id != null && this.model.activeInHierarchy(id));
    if (!open) return go();
    if (await confirmLoss(this.root, t("Start the game again without collecting?"), t("The {amount} earned while you were away will be lost.", { amount: r!.totalText }), t("Lose it"), t("Keep it"))) go();
  }

  private windowShown(): boolean {
    return this.report?.window != null && this.model.activeInHierarchy(this.report.window);
  }

  private render(): void {
    const r = this.report;
    if (!r) return;
    const h = document.createElement("h2");
    h.id = "away-title";
    h.textContent = t("While you were away");
    const away = document.createElement("p");
    away.textContent = t("Away for {time}", { time: duration(r.seconds) });
    const paid = document.createElement("p");
    paid.className = r.capped ? "away-capped" : "";
    paid.textContent = r.capped ? t("The 3-hour limit was reached: 3 h are paid.") : t("Paid for {time} of selling.", { time: duration(r.creditedMinutes * 60) });
    const list = document.createElement("dl");
    // A checkout that earned nothing (no manager) reads 0, as the money does.
    for (const line of r.lines) this.row(list, t("Checkout {n}", { n: line.line + 1 }), line.text || "0");
    this.row(list, t("In all"), r.totalText, "away-total");
    this.row(list, t("With an ad"), r.doubledText, "away-doubled");
    this.card.replaceChildren(h, away, paid, list);
  }

  private row(list: HTMLElement, name: string, value: string, kind = ""): void {
    const dt = document.createElement("dt");
    dt.textContent = name;
    const dd = document.createElement("dd");
    dd.textContent = value;
    if (kind) dd.className = kind;
    list.append(dt, dd);
  }
}
