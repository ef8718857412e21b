import type { PlayMessage, SettingsValues } from "./protocol";
import type { SceneModel } from "./sceneModel";
import { t, type Term } from "./texts";

// After this long of play without a purchase a hint comes.
export const HINT_AFTER_SECONDS = 120;

const ADVICE: Record<string, [Term, Term]> = {
  production: ["production", "Upgrade the machines or hire a line manager."],
  trucks: ["trucks", "Upgrade the trucks so they carry more."],
  "main storage": ["main storage", "Upgrade the main storage so it holds more."],
  checkouts: ["checkouts", "Upgrade the checkouts or open another one."],
};

// Once the tutorial is over, a player who has bought nothing for a while
// hears what limits income now (the statistics' own limit) and what to buy
// about it. Dismissed, it keeps quiet until the next purchase; the settings
// turn it off.
export class Hints {
  private readonly card = document.createElement("div");
  private readonly text = document.createElement("p");
  private readonly dismiss = document.createElement("button");
  private record: PlayMessage | null = null;
  private enabled = true;
  private dismissed = false;

  constructor(
    root: HTMLElement,
    private readonly model: SceneModel,
  ) {
    this.card.className = "hint";
    this.card.setAttribute("role", "status");
    this.card.hidden = true;
    this.dismiss.type = "button";
    this.dismiss.addEventListener("click", () => {
      this.dismissed = true;
      this.refresh();
    });
    this.card.append(this.text, this.dismiss);
    root.appendChild(this.card);
  }

  take(m: PlayMessage): void {
    // A purchase since: the next stall may hint again.
    if (this.record && m.sinceBought < this.record.sinceBought) this.dismissed = false;
    this.record = m;
    this.refresh();
  }

  settings(v: SettingsValues): void {
    this.enabled = v.hints;
    this.refresh();
  }

  clear(): void {
    this.record = null;
    this.refresh();
  }

  refresh(): void {
    const r = this.record;
    const show = r !== null && this.enabled && !this.dismissed && r.sinceBought >= HINT_AFTER_SECONDS && !this.model.inPlay("/Ui/Tutorial");
    if (show) {
      const [what, advice] = ADVICE[r.limit] ?? ADVICE.checkouts;
      this.text.textContent = `${t("Income is limited now by: {what}", { what: t(what) })}. ${t(advice)}`;
      this.dismiss.textContent = t("Got it");
    }
    this.card.hidden = !show;
  }
}
