import "./saveMenu.css";
import type { SaveEvents } from "./workerConnection";

// The save kept in this browser, as the player handles it: a warning when it
// cannot be written, and taking it out (a file the desktop game opens) or
// bringing one in.
export class SaveMenu implements SaveEvents {
  private readonly warning: HTMLElement;
  private readonly note: HTMLElement;

  constructor(
    root: HTMLElement,
    private readonly exportSave: () => void,
    private readonly importSave: (bytes: Uint8Array) => void,
  ) {
    const menu = document.createElement("div");
    menu.className = "save-menu";
    const out = document.createElement("button");
    out.type = "button";
    out.dataset.action = "export-save";
    out.textContent = "Export save";
    out.addEventListener("click", () => this.exportSave());
    const input = document.createElement("input");
    input.type = "file";
    input.hidden = true;
    input.addEventListener("change", () => {
      const file = input.files?.[0];
      input.value = "";
      if (file) void file.arrayBuffer().then((b) => this.importSave(new Uint8Array(b)));
    });
    const into = document.createElement("button");
    into.type = "button";
    into.dataset.action = "import-save";
    into.textContent = "Import save";
    into.addEventListener("click", () => input.click());
    this.note = document.createElement("p");
    this.note.className = "save-note";
    this.note.hidden = true;
    menu.append(out, into, input, this.note);
    this.warning = document.createElement("p");
    this.warning.className = "save-warning";
    this.warning.hidden = true;
    root.append(menu, this.warning);
  }

  storageFailed(reason: string): void {
    this.warning.textContent = `Your progress is not being saved: ${reason}`;
    this.warning.hidden = false;
  }

  storageRecovered(): void {
    this.warning.hidden = true;
  }

  exported(bytes: Uint8Array): void {
    const url = URL.createObjectURL(new Blob([bytes as Uint8Array<ArrayBuffer>], { type: "application/vnd.sqlite3" }));
    const link = document.createElement("a");
    link.href = url;
    link.download = "dulcora-save.db";
    link.click();
    setTimeout(() => URL.revokeObjectURL(url), 10_000);
  }

  importRefused(reason: string): void {
    this.note.textContent = `That save was not taken: ${reason}`;
    this.note.hidden = false;
    setTimeout(() => (this.note.hidden = true), 8000);
  }
}
