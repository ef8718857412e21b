import type { ClientMessage } from "./protocol";

// "EN | RU" in a corner of the screen: the languages the game offers, the
// current one marked. The page only asks; the game starts again in the
// language it takes and every page gets the new scene.
export class LanguageSwitch {
  private readonly element = document.createElement("nav");

  constructor(
    root: HTMLElement,
    private readonly send: (message: ClientMessage) => void,
  ) {
    this.element.className = "language-switch";
    this.element.setAttribute("aria-label", "Language");
    this.element.hidden = true;
    root.appendChild(this.element);
  }

  show(languages: string[], current: string): void {
    document.documentElement.lang = current;
    this.element.replaceChildren();
    // One language is no choice.
    this.element.hidden = languages.length < 2;
    languages.forEach((language, i) => {
      if (i > 0) this.element.append(" | ");
      const b = document.createElement("button");
      b.type = "button";
      b.textContent = language.toUpperCase();
      b.dataset.language = language;
      b.setAttribute("aria-pressed", String(language === current));
      b.addEventListener("click", () => {
        if (language !== current) this.send({ type: "language", value: language });
      });
      this.element.appendChild(b);
    });
  }
}
