import type { PlayMessage } from "./protocol";
import type { SceneModel } from "./sceneModel";
import { t } from "./texts";
import { readAmount, shortBy, writeAmount, type Amount, type Notation } from "./amounts";

// What a control or a figure of the interface shows beyond the game's own
// text, so that a player knows what it does where they meet it: the machine's
// cycle time as seconds per cake, what the next quantity step brings, a price
// with its coin on the button that pays it and why that button is greyed, a
// hired manager as hired, what the bottom-left button will buy next, the
// money's income a minute and how far the level has come.
export interface Decoration {
  text?: string; // shown instead of the game's text
  price?: string; // a price, drawn after the caption with the coin
  reason?: string; // why the control cannot be used now
  missing?: string; // the amount the reason names, drawn with the coin
  note?: string; // a small line under the figure
  mark?: "hired";
}

const WINDOW = /^\/Ui\/Windows\/([^/]+)\/([^/]+)$/;
// The windows whose buy control pays the amount in their Price row.
const PRICED = new Set(["Factory", "Truck", "MainStorage", "Seller", "HireFactory", "ShopManager", "Expand"]);
const HIRING = new Set(["HireFactory", "ShopManager"]);

// Whether a path is one that this module decorates (so it is looked at again
// whenever anything changes, not only when its own object does).
export function decorated(path: string): boolean {
  if (path === "/Ui/Hud/Money" || path === "/Ui/Hud/Collecting" || path === "/Ui/Cheapest") return true;
  const m = WINDOW.exec(path);
  if (!m) return false;
  const [, window, part] = m;
  if (part === "Buy" || part === "Buy10" || part === "BuyMax") return PRICED.has(window);
  if (window === "Factory") return part === "Speed" || part === "Next" || part === "NextCaption";
  if (window === "Seller") return part === "Next";
  if (HIRING.has(window)) return part === "Price" || part === "PriceCaption";
  return false;
}

// The game's text without its markup.
function plain(text: string): string {
  return text.replace(/<[^>]*>/g, " ").replace(/\s+/g, " ").trim();
}

// What the bottom-left button's picture says it will buy.
export function upgradeTarget(sprite: string): string {
  const machine = /^machine(\d+)$/.exec(sprite);
  if (machine) return t("Machine {n}", { n: Number(machine[1]) + 1 });
  if (sprite === "truck") return t("Truck");
  if (sprite === "seller") return t("Seller");
  if (sprite === "storage") return t("Main storage");
  return "";
}

// The decimal separator a language writes (a number format is slow to make,
// and every change of the interface asks).
const separators = new Map<string, string>();
function decimalSeparator(language: string): string {
  let s = separators.get(language);
  if (s === undefined) {
    s = new Intl.NumberFormat(language).format(1.5).includes(",") ? "," : ".";
    separators.set(language, s);
  }
  return s;
}

export class Captions {
  private play: PlayMessage | null = null;
  // The run's language (its culture writes the decimal separator) and the
  // player's notation, for the amounts the page writes itself.
  language = "en";
  notation: Notation = "letters";

  // Counts the changes of what the captions read besides the scene (the
  // play figures).
  revision = 0;

  constructor(private readonly model: SceneModel) {}

  take(m: PlayMessage): void {
    this.play = m;
    this.revision += 1;
  }

  clear(): void {
    this.play = null;
    this.revision += 1;
  }

  private textAt(path: string): string {
    const id = this.model.find(path);
    const v = id === undefined ? undefined : this.model.component(id, "Text")?.fields.text;
    return typeof v === "string" ? plain(v) : "";
  }

  private sprite(path: string): string {
    const id = this.model.find(path);
    const v = id === undefined ? undefined : this.model.component(id, "Image")?.fields.sprite;
    return typeof v === "string" ? v : "";
  }

  private fill(path: string): number {
    const id = this.model.find(path);
    const v = id === undefined ? undefined : this.model.component(id, "Image")?.fields.fillAmount;
    return typeof v === "number" ? v : 0;
  }

  // A control the game holds back: its picture turned to the out-of-reach
  // stage, or not pressable.
  private refused(path: string): boolean {
    if (this.sprite(path).endsWith("_off")) return true;
    const id = this.model.find(path);
    const b = id === undefined ? undefined : this.model.component(id, "Button");
    return b !== undefined && !(b.enabled && b.fields.interactable !== false);
  }

  private separator(...seen: (Amount | undefined)[]): string {
    for (const a of seen) if (a && a.separator === ",") return ",";
    return decimalSeparator(this.language);
  }

  // Why a control that pays `priceText` is held back, when the money is the
  // reason: the amount missing, when the texts tell it. Nothing when the
  // game does not hold it back, or the money shown covers the price (then
  // something else does), so a greyed control is always one the game refuses.
  private why(path: string, priceText: string, greyed = this.refused(path)): Pick<Decoration, "reason" | "missing"> {
    const price = readAmount(priceText);
    const have = readAmount(this.textAt("/Ui/Hud/Money"));
    if (!greyed || !price || (have && have.low >= price.high)) return {};
    const missing = shortBy(have, price);
    if (missing === undefined || missing <= 0) return { reason: t("Not enough money") };
    const amount = writeAmount(missing, this.notation, this.separator(have, price));
    return { reason: t("Need {amount} more", { amount }), missing: amount };
  }

  // Why a sign in the world is dimmed, in the interface's words: the money
  // shown is short of its price for sure (the game then refuses the buy and
  // says so), or the game holds it back (the tutorial keeps it for its
  // step). Nothing when it may be used.
  // `brief` is the reason for a sign with little room (a milestone slot's,
  // beside its count and price): the amount missing, and the coin.
  sign(path: string): (Pick<Decoration, "reason" | "missing"> & { brief?: string }) | undefined {
    const price = signPrice(path);
    if (price !== undefined) {
      const priceText = this.textAt(price);
      const short = shortBy(readAmount(this.textAt("/Ui/Hud/Money")), readAmount(priceText)) !== undefined;
      const why = this.why(path, priceText, short);
      if (why.missing) return { ...why, brief: t("{amount} more", { amount: why.missing }) };
      if (why.reason) return why;
    }
    const id = this.model.find(path);
    const b = id === undefined ? undefined : this.model.component(id, "Button");
    if (b && !(b.enabled && b.fields.interactable !== false) && this.model.inPlay("/Ui/Tutorial")) return { reason: t("Unlocks in the tutorial") };
    return undefined;
  }

  of(path: string, text: string): Decoration | undefined {
    if (path === "/Ui/Hud/Money") {
      // (Nothing until a minute with sales is on record: "+0" reads as a fault.)
      const sales = (this.play?.perMinute?.sales ?? 0) > 0 ? this.play?.texts?.sales : undefined;
      return sales ? { note: t("+{amount} a min", { amount: sales }) } : undefined;
    }
    if (path === "/Ui/Hud/Collecting") {
      const level = Number(/\d+/.exec(this.textAt("/Ui/Hud/Level"))?.[0] ?? NaN);
      const share = Math.floor(Math.max(0, Math.min(1, this.fill("/Ui/Hud/Progress"))) * 100);
      return { text: `${share}%`, note: Number.isFinite(level) ? t("to level {n}", { n: level + 1 }) : undefined };
    }
    if (path === "/Ui/Cheapest") {
      // The game names its target; the picture alone tells only the machines apart.
      const what = this.textAt("/Ui/Cheapest/Target") || upgradeTarget(this.sprite("/Ui/Cheapest/Picture"));
      return { note: what ? t("Next: {what}", { what }) : undefined, ...this.why(path, this.textAt("/Ui/Cheapest/Price")) };
    }
    const m = WINDOW.exec(path);
    if (!m) return undefined;
    const [, window, part] = m;
    const here = `/Ui/Windows/${window}`;
    if (part === "Buy") {
      const price = this.textAt(`${here}/Price`);
      const amount = readAmount(price) !== undefined;
      if (window === "Expand") {
        // The expansion's button keeps its picture: past the last level the
        // game holds it back and names no price; short of money, it takes
        // the press and ignores it, so the page greys it only when the money
        // shown is short for sure.
        if (!amount && this.refused(path)) return { reason: t("Maximum level") };
        const have = readAmount(this.textAt("/Ui/Hud/Money"));
        return { price: amount ? price : undefined, ...this.why(path, price, shortBy(have, readAmount(price)) !== undefined) };
      }
      return { price: amount ? price : undefined, ...this.why(path, price) };
    }
    if (part === "Buy10" || part === "BuyMax") {
      // "×10<br>373.8": the count, then what it costs; held back, it lacks
      // what the next level costs.
      const lines = text.split(/<br\s*\/?>|\n/i).map(plain).filter(Boolean);
      const why = this.why(path, this.textAt(`${here}/Price`));
      if (lines.length < 2) return why;
      const total = lines.slice(1).join(" ");
      return { text: lines[0], price: readAmount(total) ? total : undefined, ...why };
    }
    if (window === "Factory" && part === "Speed") {
      const time = plain(text);
      return time ? { text: t("{time} s per cake", { time }) } : undefined;
    }
    if (window === "Factory" && part === "NextCaption") return { text: t("Bigger batch") };
    if (window === "Factory" && part === "Next") {
      // "lvl 10   +1": the level at which each tap makes that many more.
      const numbers = /(\d+)\D*\+\s*(\d+)/.exec(plain(text));
      return numbers ? { text: t("+{n} from level {level}", { level: numbers[1], n: numbers[2] }) } : undefined;
    }
    if (window === "Seller" && part === "Next") {
      const gain = plain(text);
      return gain ? { text: t("+{n} a sale", { n: gain }) } : undefined;
    }
    if (HIRING.has(window) && (part === "Price" || part === "PriceCaption")) {
      // Hiring hides both ways to hire: the window then shows its manager.
      const hired = this.model.shown(here) && !this.model.shown(`${here}/Buy`) && !this.model.shown(`${here}/Ads`);
      if (!hired) return undefined;
      return { text: part === "Price" ? t("Hired ✓") : t("Manager"), mark: "hired" };
    }
    return undefined;
  }
}

// The world's signs that buy something, and the text beside each that holds
// its price: a milestone slot's "+", a line's "Buy line" (its price stood on
// the entry while the line was locked), a checkout's "Open checkout", the
// shop's Expand.
const SIGN_PRICES: [RegExp, string][] = [
  [/^\/(Factory\/Line\d+|Shop)\/Milestones\/Buy(\d)$/, "/$1/Milestones/Price$2"],
  [/^\/Factory\/Entry(\d+)\/Buy$/, "/Factory/Entry$1/Locked/Price"],
  [/^\/Shop\/Buy(\d+)$/, "/Shop/Buy$1/Price"],
  [/^\/Shop\/ExpandButton$/, "/Shop/ExpandButton/Price"],
];

export function signPrice(path: string): string | undefined {
  for (const [sign, price] of SIGN_PRICES) if (sign.test(path)) return path.replace(sign, price);
  return undefined;
}

// The captions on the milestone panels' buttons in the world: what each of
// the three slots buys.
export function milestoneCaption(path: string): string {
  const m = /^\/(Factory\/Line\d+|Shop)\/Milestones\/Buy(\d)$/.exec(path);
  if (!m) return "";
  const slot = Number(m[2]);
  if (m[1] === "Shop") return [t("Faster managers"), t("Earnings"), t("Showcases")][slot] ?? "";
  return [t("Machine level"), t("3 for a level"), t("Earnings")][slot] ?? "";
}
