import "./browserSave.css";

// The save kept in this browser, as the player meets it: a warning while it
// cannot be written, and the file the settings' Export takes out (a file the
// desktop game opens). What became of a save brought in is the settings'
// to say, where it was brought in.
export class BrowserSave {
  private readonly warning: HTMLElement;

  constructor(root: HTMLElement) {
    this.warning = document.createElement("p");
    this.warning.className = "save-warning";
    this.warning.hidden = true;
    root.append(this.warning);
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
}
