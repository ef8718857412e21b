import type { SettingsPanel } from "./settingsPanel";

// Keys for the common actions, as the settings list them. Letters press the
// interface control of that name when it is shown; Escape closes the top
// window: a page dialog first, else the game's window whose Close is on top.
const CONTROLS: Record<string, string> = {
  u: "/Ui/Cheapest",
  l: "/Ui/Hud/LevelUp",
};

function shown(e: HTMLElement): boolean {
  return !e.hidden && e.offsetParent !== null;
}

function topmost(elements: HTMLElement[]): HTMLElement | undefined {
  return elements.filter(shown).sort((a, b) => Number(b.style.zIndex || 0) - Number(a.style.zIndex || 0))[0];
}

export class Hotkeys {
  constructor(private readonly settings: SettingsPanel) {
    document.addEventListener("keydown", (e) => this.key(e));
  }

  private key(e: KeyboardEvent): void {
    if (e.ctrlKey || e.metaKey || e.altKey || e.defaultPrevented) return;
    const target = e.target as HTMLElement | null;
    if (target && /^(INPUT|SELECT|TEXTAREA)$/.test(target.tagName) && e.key !== "Escape") return;
    if (e.key === "Escape") {
      if (this.closeTop()) e.preventDefault();
      return;
    }
    const key = e.key.toLowerCase();
    if (key === "s") {
      this.settings.toggle();
      e.preventDefault();
      return;
    }
    const path = CONTROLS[key];
    if (!path || this.pageDialogOpen()) return;
    const control = document.querySelector<HTMLElement>(`.ui[data-path="${path}"]`);
    if (control && shown(control)) {
      control.click();
      e.preventDefault();
    }
  }

  private pageDialogOpen(): boolean {
    return [...document.querySelectorAll<HTMLElement>("#services .dialog")].some(shown);
  }

  private closeTop(): boolean {
    if (this.settings.open) {
      this.settings.close();
      return true;
    }
    // A page dialog closes by its own cancel (or close) button.
    const dialogs = [...document.querySelectorAll<HTMLElement>("#services .dialog")].filter(shown);
    const dialog = dialogs[dialogs.length - 1];
    if (dialog) {
      const cancel = dialog.querySelector<HTMLButtonElement>("button.dialog-cancel:not(:disabled)");
      cancel?.click();
      return cancel !== null;
    }
    const close = topmost([...document.querySelectorAll<HTMLElement>('.ui[data-path$="/Close"]')]);
    if (!close) return false;
    close.click();
    return true;
  }
}
