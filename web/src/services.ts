import type { Connection } from "./connection";
import { t } from "./texts";

// Set once the player answered the reminder offer, either way.
const REMINDER_OFFER_KEY = "dulcora.reminderOffer";

// The outside services the game talks to, as the player meets them here:
// the sandbox store's purchase confirmation, the simulated ad, links the game
// opens and reminder notifications.
export class Services {
  private purchase: HTMLElement | null = null;
  private ad: HTMLElement | null = null;
  private reminderOffer: HTMLElement | null = null;

  constructor(
    private readonly root: HTMLElement,
    private readonly connection: Connection,
  ) {}

  clear(): void {
    this.purchase?.remove();
    this.purchase = null;
    this.ad?.remove();
    this.ad = null;
  }

  showPurchase(product: string | null, price: string): void {
    this.purchase?.remove();
    this.purchase = null;
    if (!product) return;
    const dialog = this.dialog(
      "purchase",
      t("Sandbox store"),
      `${t("Buy")} ${product}${price ? ` ${t("for")} ${price}` : ""}?`,
      t("No money is charged: this is a test store."),
    );
    this.button(dialog, t("Buy"), "confirm", () => this.connection.send({ type: "purchase", action: "confirm" }));
    this.button(dialog, t("Cancel"), "cancel", () => this.connection.send({ type: "purchase", action: "cancel" }));
    this.purchase = dialog;
  }

  showAd(showing: boolean): void {
    this.ad?.remove();
    this.ad = null;
    if (!showing) return;
    const dialog = this.dialog("ad", t("Advertisement"), t("A simulated ad is playing."), "");
    const close = this.button(dialog, `${t("Close")} (5)`, "confirm", () => this.connection.send({ type: "ad-closed", rewarded: true }));
    close.disabled = true;
    let left = 5;
    const timer = window.setInterval(() => {
      left -= 1;
      close.textContent = left > 0 ? `${t("Close")} (${left})` : t("Close");
      if (left <= 0) {
        close.disabled = false;
        window.clearInterval(timer);
      }
    }, 1000);
    this.button(dialog, t("Skip"), "cancel", () => this.connection.send({ type: "ad-closed", rewarded: false }));
    this.ad = dialog;
  }

  // Pages may not open windows unasked; the player follows the link.
  openUrl(url: string): void {
    if (!/^https?:\/\//i.test(url)) return;
    const toast = this.toast(t("The game opens a page"));
    const link = document.createElement("a");
    link.href = url;
    link.target = "_blank";
    link.rel = "noopener noreferrer";
    link.textContent = url;
    toast.appendChild(link);
  }

  // A reminder can reach a player whose page is hidden only as a browser
  // notification. The browser's prompt comes from the player's click on this
  // offer, never on load; the offer shows until it is answered, once. Each
  // new scene calls again, so the offer speaks the game's current language,
  // and so does the tutorial's coming and going: a new player is asked once
  // it is over (knowing by then what a reminder would call them back to),
  // and the offer keeps off its screens while it shows.
  offerReminders(tutorial: boolean): void {
    if (this.reminderOffer?.isConnected) {
      this.reminderOffer.querySelector(".reminder-allow")!.textContent = t("Allow reminders");
      this.reminderOffer.querySelector(".reminder-dismiss")!.setAttribute("aria-label", t("No reminders"));
      this.reminderOffer.hidden = tutorial;
      return;
    }
    if (tutorial || !("Notification" in window) || Notification.permission !== "default") return;
    if (readStorage(REMINDER_OFFER_KEY) !== null) return;
    const offer = document.createElement("div");
    offer.className = "reminder-offer";
    const allow = document.createElement("button");
    allow.type = "button";
    allow.className = "reminder-allow";
    allow.textContent = t("Allow reminders");
    const dismiss = document.createElement("button");
    dismiss.type = "button";
    dismiss.textContent = "×";
    dismiss.className = "reminder-dismiss";
    dismiss.setAttribute("aria-label", t("No reminders"));
    const answered = (answer: string) => {
      writeStorage(REMINDER_OFFER_KEY, answer);
      offer.remove();
    };
    allow.addEventListener("click", () => {
      answered("asked");
      // Older browsers take a callback and return nothing.
      void Promise.resolve(Notification.requestPermission()).catch(() => undefined);
    });
    dismiss.addEventListener("click", () => answered("dismissed"));
    offer.append(allow, dismiss);
    this.root.appendChild(offer);
    this.reminderOffer = offer;
  }

  notify(title: string, text: string): void {
    if (document.hidden && "Notification" in window && Notification.permission === "granted") {
      try {
        new Notification(title, { body: text });
        return;
      } catch {
        // Some browsers (Chrome on Android) show them only from a service
        // worker, which the installable game has.
        const workers = navigator.serviceWorker;
        if (workers?.controller) {
          void workers.ready
            .then((worker) => worker.showNotification(title, { body: text }))
            .catch(() => this.remind(title, text));
          return;
        }
      }
    }
    this.remind(title, text);
  }

  // The reminder in the page itself.
  private remind(title: string, text: string): void {
    const toast = this.toast(title);
    const body = document.createElement("div");
    body.textContent = text;
    toast.appendChild(body);
  }

  private toast(title: string): HTMLElement {
    const toast = document.createElement("div");
    toast.className = "toast";
    toast.setAttribute("role", "status");
    const heading = document.createElement("strong");
    heading.textContent = title;
    toast.appendChild(heading);
    toast.addEventListener("click", () => toast.remove());
    this.root.appendChild(toast);
    window.setTimeout(() => toast.remove(), 8000);
    return toast;
  }

  private dialog(kind: string, title: string, text: string, note: string): HTMLElement {
    const dialog = document.createElement("div");
    dialog.className = `dialog dialog-${kind}`;
    const box = document.createElement("div");
    box.className = "dialog-box";
    const h = document.createElement("h2");
    h.textContent = title;
    const p = document.createElement("p");
    p.textContent = text;
    box.append(h, p);
    if (note) {
      const small = document.createElement("small");
      small.textContent = note;
      box.appendChild(small);
    }
    const buttons = document.createElement("div");
    buttons.className = "dialog-buttons";
    box.appendChild(buttons);
    dialog.appendChild(box);
    this.root.appendChild(dialog);
    return dialog;
  }

  private button(dialog: HTMLElement, label: string, kind: string, action: () => void): HTMLButtonElement {
    const b = document.createElement("button");
    b.textContent = label;
    b.className = `dialog-${kind}`;
    b.addEventListener("click", action);
    dialog.querySelector(".dialog-buttons")!.appendChild(b);
    return b;
  }
}

// Storage may be switched off or full; the offer then simply shows again.
function readStorage(key: string): string | null {
  try {
    return localStorage.getItem(key);
  } catch {
    return null;
  }
}

function writeStorage(key: string, value: string): void {
  try {
    localStorage.setItem(key, value);
  } catch {
    // not remembered
  }
}
