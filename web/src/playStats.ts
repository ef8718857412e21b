import type { PlayMessage } from "./protocol";
import type { SceneModel } from "./sceneModel";
import { duration, t, type Term } from "./texts";

const SOURCES = ["sales", "rewards", "offline"] as const;
const SOURCE_NAMES: Record<(typeof SOURCES)[number], Term> = { sales: "Sales", rewards: "Rewards", offline: "Offline" };
const LIMITS: Record<string, Term> = {
  production: "production",
  trucks: "trucks",
  "main storage": "main storage",
  checkouts: "checkouts",
};

// The statistics window's second tab: what the host recorded of real play.
// The game's window keeps its own figures under the first tab; the second
// lays the last hour's earnings per minute (sales, rewards and offline
// apart, with a small chart), what limits income now and the totals since
// the game began over it. Both tabs sit on the window while it is shown.
export class PlayStats {
  private record: PlayMessage | null = null;
  private readonly tabs = document.createElement("div");
  private readonly figuresTab = document.createElement("button");
  private readonly playTab = document.createElement("button");
  private readonly panel = document.createElement("section");
  private playing = false;

  constructor(
    root: HTMLElement,
    private readonly model: SceneModel,
  ) {
    this.tabs.className = "stats-tabs";
    this.tabs.setAttribute("role", "tablist");
    this.tabs.hidden = true;
    for (const [tab, play] of [[this.figuresTab, false], [this.playTab, true]] as const) {
      tab.type = "button";
      tab.setAttribute("role", "tab");
      tab.id = play ? "stats-tab-play" : "stats-tab-figures";
      tab.addEventListener("click", () => this.choose(play));
      this.tabs.appendChild(tab);
    }
    this.playTab.setAttribute("aria-controls", "stats-play");
    this.tabs.addEventListener("keydown", (e) => {
      if (e.key !== "ArrowLeft" && e.key !== "ArrowRight") return;
      this.choose(!this.playing);
      (this.playing ? this.playTab : this.figuresTab).focus();
      e.preventDefault();
    });
    this.panel.id = "stats-play";
    this.panel.className = "stats-play";
    this.panel.setAttribute("role", "tabpanel");
    // It scrolls on a small screen: the keyboard reaches it.
    this.panel.tabIndex = 0;
    this.panel.setAttribute("aria-labelledby", "stats-tab-play");
    this.panel.hidden = true;
    root.append(this.tabs, this.panel);
    this.relabel();
  }

  take(m: PlayMessage): void {
    this.record = m;
    if (this.playing) this.render();
    this.refresh();
  }

  clear(): void {
    this.record = null;
    this.playing = false;
    this.refresh();
  }

  relabel(): void {
    this.figuresTab.textContent = t("Figures");
    this.playTab.textContent = t("Your play");
    if (this.playing) this.render();
  }

  // On the window while the game shows it; a closed window opens again on
  // the game's own figures.
  refresh(): void {
    const element = this.windowElement();
    const shown = element !== null;
    if (!shown) this.playing = false;
    this.tabs.hidden = !shown;
    this.panel.hidden = !shown || !this.playing;
    this.figuresTab.setAttribute("aria-selected", String(!this.playing));
    this.playTab.setAttribute("aria-selected", String(this.playing));
    if (!element) return;
    const box = { left: element.offsetLeft, top: element.offsetTop, width: element.offsetWidth, height: element.offsetHeight };
    this.tabs.style.left = `${box.left}px`;
    this.tabs.style.width = `${box.width}px`;
    this.tabs.style.top = `${box.top}px`;
    // Between the window's title and its Close.
    this.panel.style.left = `${box.left + box.width * 0.04}px`;
    this.panel.style.width = `${box.width * 0.92}px`;
    this.panel.style.top = `${box.top + box.height * 0.12}px`;
    this.panel.style.height = `${box.height * 0.58}px`;
  }

  private windowElement(): HTMLElement | null {
    const id = this.record?.window;
    if (id == null || !this.model.activeInHierarchy(id)) return null;
    const e = document.querySelector<HTMLElement>(`#ui .ui[data-id="${id}"]`);
    return e && e.offsetParent !== null ? e : null;
  }

  private choose(play: boolean): void {
    this.playing = play;
    if (play) this.render();
    this.refresh();
  }

  private render(): void {
    const r = this.record;
    if (!r) return;
    const rate = document.createElement("h2");
    rate.textContent = t("Earned a minute, last hour");
    const rates = document.createElement("dl");
    for (const s of SOURCES) this.row(rates, t(SOURCE_NAMES[s]), r.texts[s], `stats-${s}`);
    const limit = document.createElement("p");
    limit.className = "stats-limit";
    limit.textContent = t("Income is limited now by: {what}", { what: t(LIMITS[r.limit] ?? "checkouts") });
    const since = document.createElement("h2");
    since.textContent = t("Since the game began");
    const totals = document.createElement("dl");
    this.row(totals, t("Money earned"), r.texts.earned, "stats-earned");
    this.row(totals, t("Products made"), r.texts.made, "stats-made");
    this.row(totals, t("Customers served"), r.texts.served, "stats-served");
    this.row(totals, t("Play time"), duration(r.totals.played), "stats-played");
    this.panel.replaceChildren(rate, rates, this.chart(r), limit, since, totals);
  }

  // A bar a minute, oldest on the left, sales at the bottom of each.
  private chart(r: PlayMessage): SVGSVGElement {
    const ns = "http://www.w3.org/2000/svg";
    const svg = document.createElementNS(ns, "svg");
    const w = 60;
    const h = 20;
    svg.setAttribute("viewBox", `0 0 ${w} ${h}`);
    svg.setAttribute("preserveAspectRatio", "none");
    svg.setAttribute("class", "stats-chart");
    svg.setAttribute("role", "img");
    svg.setAttribute("aria-label", t("Earnings of the last {n} minutes, a bar a minute", { n: r.minutes.length }));
    const most = Math.max(1e-9, ...r.minutes.map((m) => m.sales + m.rewards + m.offline));
    const start = w - r.minutes.length;
    r.minutes.forEach((m, i) => {
      let y = h;
      for (const s of SOURCES) {
        const height = (m[s] / most) * h;
        if (height <= 0) continue;
        y -= height;
        const bar = document.createElementNS(ns, "rect");
        bar.setAttribute("x", String(start + i + 0.1));
        bar.setAttribute("y", String(y));
        bar.setAttribute("width", "0.8");
        bar.setAttribute("height", String(height));
        bar.setAttribute("class", `bar-${s}`);
        svg.appendChild(bar);
      }
    });
    return svg;
  }

  private row(list: HTMLElement, name: string, value: string, kind: string): void {
    const dt = document.createElement("dt");
    dt.textContent = name;
    dt.className = kind;
    const dd = document.createElement("dd");
    dd.textContent = value;
    dd.className = kind;
    list.append(dt, dd);
  }
}
