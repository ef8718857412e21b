import type { ClientMessage, SettingsMessage, SettingsValues } from "./protocol";
import { confirmLoss } from "./confirmDialog";
import { t, type TextKey } from "./pageText";

type Switch = "effectsMuted" | "musicMuted" | "reduceMotion" | "vibration" | "reminders" | "hints";
type Level = "effectsVolume" | "musicVolume";

// The gear at the top of the screen and the settings it opens. Every choice
// is sent to the game at once, which keeps it in the save and tells every
// page; the page applies what the game confirms.
export class SettingsPanel {
  readonly gear = document.createElement("button");
  private readonly panel = document.createElement("div");
  private values: SettingsValues | null = null;
  private version = "";
  private save = "";
  // What became of the latest save brought in, while it matters.
  private importNote = "";
  private importNoteTimer: number | undefined;
  // Other modules' sections (the language switch, backups) go in here.
  readonly extras = document.createElement("div");

  constructor(
    private readonly root: HTMLElement,
    private readonly send: (message: ClientMessage) => void,
    private readonly onChange: (values: SettingsValues) => void,
    // A save file to play on, asked about first; the game answers through
    // importRefused or by starting again on it.
    private readonly importSave: (bytes: Uint8Array) => void,
  ) {
    this.gear.type = "button";
    this.gear.className = "settings-gear";
    this.gear.textContent = "⚙";
    this.gear.addEventListener("click", () => this.toggle());
    this.panel.className = "dialog settings-panel";
    this.panel.hidden = true;
    this.panel.addEventListener("click", (e) => {
      if (e.target === this.panel) this.close();
    });
    this.extras.className = "settings-extras";
    root.append(this.gear, this.panel);
    this.relabel();
  }

  get open(): boolean {
    return !this.panel.hidden;
  }

  toggle(): void {
    if (this.open) this.close();
    else this.show();
  }

  show(): void {
    this.render();
    this.panel.hidden = false;
    this.panel.querySelector<HTMLElement>("button, input")?.focus();
  }

  close(): void {
    if (!this.open) return;
    this.panel.hidden = true;
    this.gear.focus();
  }

  // The game's word on the settings: at every connection and every change.
  take(m: SettingsMessage): void {
    this.values = m.values;
    this.version = m.version;
    this.save = m.save;
    this.onChange(m.values);
    if (this.open) this.render();
  }

  get current(): SettingsValues | null {
    return this.values;
  }

  // The language changed: the page's own words follow.
  relabel(): void {
    this.gear.setAttribute("aria-label", t("settings"));
    this.gear.title = t("settings");
    if (this.open) this.render();
  }

  change(values: Partial<SettingsValues>): void {
    this.send({ type: "settings", values });
  }

  // The save brought in was not taken; the game goes on with its own.
  importRefused(reason: string): void {
    this.noteImport(t("importRefused", { reason }));
  }

  // The save brought in is taken: the game starts again on it.
  importTaken(): void {
    this.noteImport(t("importTaken"));
  }

  private noteImport(text: string): void {
    this.importNote = text;
    window.clearTimeout(this.importNoteTimer);
    this.importNoteTimer = window.setTimeout(() => {
      this.importNote = "";
      if (this.open) this.render();
    }, 15000);
    if (this.open) this.render();
  }

  private async chooseImport(input: HTMLInputElement): Promise<void> {
    const file = input.files?.[0];
    input.value = "";
    if (!file) return;
    const go = await confirmLoss(this.root, t("importTitle"), t("importText", { name: file.name }), t("importGo"), t("cancel"));
    if (go) this.importSave(new Uint8Array(await file.arrayBuffer()));
    this.panel.querySelector<HTMLElement>('[data-setting="import"]')?.focus();
  }

  private render(): void {
    const focused = document.activeElement instanceof HTMLElement ? document.activeElement.dataset.setting : undefined;
    const box = document.createElement("div");
    box.className = "dialog-box settings-box";
    box.setAttribute("role", "dialog");
    box.setAttribute("aria-modal", "true");
    box.setAttribute("aria-labelledby", "settings-title");
    const h = document.createElement("h2");
    h.id = "settings-title";
    h.textContent = t("settings");
    box.appendChild(h);
    const v = this.values;
    if (v) {
      const sound = this.section(box, "sound");
      this.checkbox(sound, "musicMuted", `${t("music")}: ${t("mute")}`, v.musicMuted);
      this.slider(sound, "musicVolume", `${t("music")}: ${t("volume")}`, v.musicVolume);
      this.checkbox(sound, "effectsMuted", `${t("effects")}: ${t("mute")}`, v.effectsMuted);
      this.slider(sound, "effectsVolume", `${t("effects")}: ${t("volume")}`, v.effectsVolume);

      const numbers = this.section(box, "numbers");
      const group = document.createElement("div");
      group.setAttribute("role", "radiogroup");
      group.setAttribute("aria-label", t("numbers"));
      const samples: Record<SettingsValues["notation"], string> = { letters: "1.23aa", scientific: "1.23e15", engineering: "1.23E15" };
      for (const n of ["letters", "scientific", "engineering"] as const) {
        const b = document.createElement("button");
        b.type = "button";
        b.className = "settings-choice";
        b.dataset.setting = `notation-${n}`;
        b.dataset.notation = n;
        b.setAttribute("role", "radio");
        b.setAttribute("aria-checked", String(v.notation === n));
        b.textContent = `${t(n)} (${samples[n]})`;
        b.addEventListener("click", () => {
          if (v.notation !== n) this.change({ notation: n });
        });
        group.appendChild(b);
      }
      numbers.appendChild(group);

      this.section(box, "language").appendChild(this.extras);

      const display = this.section(box, "display");
      this.checkbox(display, "reduceMotion", t("reduceMotion"), v.reduceMotion);
      this.checkbox(display, "vibration", t("vibration"), v.vibration);
      this.checkbox(display, "reminders", t("reminders"), v.reminders);
      this.checkbox(display, "hints", t("hints"), v.hints);

      const keys = this.section(box, "hotkeys");
      const list = document.createElement("ul");
      list.className = "settings-keys";
      for (const k of ["hotkeyTab", "hotkeyEnter", "hotkeyEscape", "hotkeySettings", "hotkeyUpgrade", "hotkeyLevel"] as const) {
        const li = document.createElement("li");
        li.textContent = t(k);
        list.appendChild(li);
      }
      keys.appendChild(list);

      const about = this.section(box, "about");
      const dl = document.createElement("dl");
      for (const [k, value] of [["version", this.version], ["save", this.save]] as const) {
        const dt = document.createElement("dt");
        dt.textContent = t(k);
        const dd = document.createElement("dd");
        dd.textContent = value;
        dd.dataset.about = k;
        dl.append(dt, dd);
      }
      about.appendChild(dl);
      const exportButton = document.createElement("button");
      exportButton.type = "button";
      exportButton.className = "settings-choice";
      exportButton.dataset.setting = "export";
      exportButton.textContent = t("exportSave");
      exportButton.addEventListener("click", () => this.send({ type: "export" }));
      const file = document.createElement("input");
      file.type = "file";
      file.hidden = true;
      file.addEventListener("change", () => void this.chooseImport(file));
      const importButton = document.createElement("button");
      importButton.type = "button";
      importButton.className = "settings-choice";
      importButton.dataset.setting = "import";
      importButton.textContent = t("importSave");
      importButton.addEventListener("click", () => file.click());
      about.append(exportButton, importButton, file);
      if (this.importNote) {
        const note = document.createElement("p");
        note.className = "settings-note";
        note.setAttribute("role", "status");
        note.textContent = this.importNote;
        about.appendChild(note);
      }
    }
    const buttons = document.createElement("div");
    buttons.className = "dialog-buttons";
    const close = document.createElement("button");
    close.type = "button";
    close.className = "dialog-confirm settings-close";
    close.textContent = t("close");
    close.addEventListener("click", () => this.close());
    buttons.appendChild(close);
    box.appendChild(buttons);
    this.panel.replaceChildren(box);
    if (focused) this.panel.querySelector<HTMLElement>(`[data-setting="${focused}"]`)?.focus();
  }

  private section(box: HTMLElement, title: TextKey): HTMLElement {
    const s = document.createElement("section");
    s.className = "settings-section";
    const h = document.createElement("h3");
    h.textContent = t(title);
    s.appendChild(h);
    box.appendChild(s);
    return s;
  }

  private slider(section: HTMLElement, key: Level, text: string, level: number): void {
    const label = document.createElement("label");
    label.textContent = `${text} `;
    const range = document.createElement("input");
    range.type = "range";
    range.min = "0";
    range.max = "100";
    range.step = "5";
    range.value = String(Math.round(level * 100));
    range.dataset.setting = key;
    // Heard while the slider moves; kept once it is let go.
    range.addEventListener("input", () => {
      if (this.values) this.onChange({ ...this.values, [key]: Number(range.value) / 100 });
    });
    range.addEventListener("change", () => this.change({ [key]: Number(range.value) / 100 }));
    label.appendChild(range);
    section.appendChild(label);
  }

  private checkbox(section: HTMLElement, key: Switch, text: string, on: boolean): void {
    const label = document.createElement("label");
    label.className = "settings-check";
    const input = document.createElement("input");
    input.type = "checkbox";
    input.checked = on;
    input.dataset.setting = key;
    input.addEventListener("change", () => this.change({ [key]: input.checked }));
    label.append(input, ` ${text}`);
    section.appendChild(label);
  }
}
