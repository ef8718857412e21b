import type { ClientMessage, RecoveryMessage } from "./protocol";
import { confirmLoss } from "./confirmDialog";
import { t } from "./texts";

// The save does not open: the page names the problem and lists the backups,
// newest first, with their time and money. Restoring one asks first; the
// game then starts on it and the page loads again.
export class Recovery {
  private dialog: HTMLElement | null = null;

  constructor(
    private readonly root: HTMLElement,
    private readonly send: (message: ClientMessage) => void,
  ) {}

  show(m: RecoveryMessage): void {
    this.dialog?.remove();
    const dialog = document.createElement("div");
    dialog.className = "dialog dialog-recovery";
    const box = document.createElement("div");
    box.className = "dialog-box";
    box.setAttribute("role", "dialog");
    box.setAttribute("aria-modal", "true");
    box.setAttribute("aria-labelledby", "recovery-title");
    const h = document.createElement("h2");
    h.id = "recovery-title";
    h.textContent = t("The save does not open");
    const problem = document.createElement("small");
    problem.textContent = m.problem;
    const p = document.createElement("p");
    p.textContent = m.backups.some((b) => b.opens) ? t("Choose a backup to play on. The damaged save is kept aside as it is.") : t("No backup opens either.");
    const list = document.createElement("ul");
    list.className = "backup-list";
    for (const b of m.backups) {
      const li = document.createElement("li");
      const what = document.createElement("span");
      what.textContent = b.opens ? `${b.time} · $${b.money}` : `${b.time} · ${b.problem}`;
      li.appendChild(what);
      if (b.opens) {
        const restore = document.createElement("button");
        restore.type = "button";
        restore.className = "dialog-confirm";
        restore.textContent = t("Restore");
        restore.setAttribute("aria-label", `${t("Restore")} ${b.time}`);
        restore.addEventListener("click", async () => {
          const go = await confirmLoss(this.root, t("Restore this backup?"), t("The game goes on from {time} with ${money}; what came later is not in it.", { time: b.time, money: b.money }), t("Restore"), t("Cancel"));
          if (go) this.send({ type: "restore", backup: b.name });
        });
        li.appendChild(restore);
      }
      list.appendChild(li);
    }
    box.append(h, problem, p, list);
    dialog.appendChild(box);
    this.root.appendChild(dialog);
    this.dialog = dialog;
    box.querySelector<HTMLElement>("button")?.focus();
  }

  restored(): void {
    if (this.dialog) this.dialog.querySelector("p")!.textContent = t("Restored. The game starts…");
    window.setTimeout(() => location.reload(), 300);
  }
}

// The save as the game sent it, handed to the browser as a download.
export function download(name: string, base64: string): void {
  const bytes = Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  const url = URL.createObjectURL(new Blob([bytes], { type: "application/vnd.sqlite3" }));
  const a = document.createElement("a");
  a.href = url;
  a.download = name;
  a.hidden = true;
  document.body.appendChild(a);
  a.click();
  a.remove();
  window.setTimeout(() => URL.revokeObjectURL(url), 10000);
}
