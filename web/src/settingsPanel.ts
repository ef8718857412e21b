import type { ClientMessage, SettingsMessage, SettingsValues } from "./protocol";
import { confirmLoss } from "./confirmDialog";
import { t, type Term } from "./texts";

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
    // The save taken out as a file.
    private readonly exportSave: () => void,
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
    this.gear.setAttribute("aria-label", t("Settings"));
    this.gear.title = t("Settings");
    if (this.open) this.render();
  }

  change(values: Partial<SettingsValues>): void {
    this.send({ type: "settings", values });
  }

  // The save brought in was not taken; the game goes on with its own.
  importRefused(reason: string): void {
    this.noteImport(t("That save was not taken: {reason}", { reason }));
  }

  // The save brought in is taken: the game starts again on it.
  importTaken(): void {
    this.noteImport(t("The save is taken: the game starts again on it…"));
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
    const go = await confirmLoss(this.root, t("Play on this save?"), t("The game goes on from the save in {name}. The current save is backed up first.", { name: file.name }), t("Import"), t("Cancel"));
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
    h.textContent = t("Settings");
    box.appendChild(h);
    const v = this.values;
    if (v) {
      const sound = this.section(box, "Sound");
      this.checkbox(sound, "musicMuted", `${t("Music")}: ${t("Mute")}`, v.musicMuted);
      this.slider(sound, "musicVolume", `${t("Music")}: ${t("Volume (sound)")}`, v.musicVolume);
      this.checkbox(sound, "effectsMuted", `${t("Effects")}: ${t("Mute")}`, v.effectsMuted);
      this.slider(sound, "effectsVolume", `${t("Effects")}: ${t("Volume (sound)")}`, v.effectsVolume);

      const numbers = this.section(box, "Numbers");
      const group = document.createElement("div");
      group.setAttribute("role", "radiogroup");
      group.setAttribute("aria-label", t("Numbers"));
      const samples: Record<SettingsValues["notation"], string> = { letters: "1.23aa", scientific: "1.23e15", engineering: "1.23E15" };
      const names: Record<SettingsValues["notation"], Term> = { letters: "Letters", scientific: "Scientific", engineering: "Engineering" };
      for (const n of ["letters", "scientific", "engineering"] as const) {
        const b = document.createElement("button");
        b.type = "button";
        b.className = "settings-choice";
        b.dataset.setting = `notation-${n}`;
        b.dataset.notation = n;
        b.setAttribute("role", "radio");
        b.setAttribute("aria-checked", String(v.notation === n));
        b.textContent = `${t(names[n])} (${samples[n]})`;
        b.addEventListener("click", () => {
          if (v.notation !== n) this.change({ notation: n });
        });
        group.appendChild(b);
      }
      numbers.appendChild(group);

      this.section(box, "Language").appendChild(this.extras);

      const display = this.section(box, "Display");
      this.checkbox(display, "reduceMotion", t("Reduce motion"), v.reduceMotion);
      this.checkbox(display, "vibration", t("Vibration"), v.vibration);
      this.checkbox(display, "reminders", t("Reminders"), v.reminders);
      this.checkbox(display, "hints", t("Hints"), v.hints);

      const keys = this.section(box, "Keys");
      const list = document.createElement("ul");
      list.className = "settings-keys";
      for (const k of [
        "Tab / Shift+Tab: move between controls",
        "Enter or Space: press",
        "Escape: close the top window",
        "S: settings",
        "U: buy the cheapest upgrade",
        "L: level up",
      ] as const) {
        const li = document.createElement("li");
        li.textContent = t(k);
        list.appendChild(li);
      }
      keys.appendChild(list);

      const about = this.section(box, "About");
      const dl = document.createElement("dl");
      for (const [k, name, value] of [["version", "Version", this.version], ["save", "Save", this.save]] as const) {
        const dt = document.createElement("dt");
        dt.textContent = t(name);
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
      exportButton.textContent = t("Export the save");
      exportButton.addEventListener("click", () => this.exportSave());
      const file = document.createElement("input");
      file.type = "file";
      file.hidden = true;
      file.addEventListener("change", () => void this.chooseImport(file));
      const importButton = document.createElement("button");
      importButton.type = "button";
      importButton.className = "settings-choice";
      importButton.dataset.setting = "import";
      importButton.textContent = t("Import a save");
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
    close.textContent = t("Close");
    close.addEventListener("click", () => this.close());
    buttons.appendChild(close);
    box.appendChild(buttons);
    this.panel.replaceChildren(box);
    if (focused) this.panel.querySelector<HTMLElement>(`[data-setting="${focused}"]`)?.focus();
  }

  private section(box: HTMLElement, title: Term): HTMLElement {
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
