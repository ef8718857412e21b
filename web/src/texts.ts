// The page's own texts in the game's language. Every text is a term of the
// locale tables (scene/locale, written by scene/generate.py), so a text the
// tables lack does not build; the scene message brings the table of the
// run's language. Before it comes (or without it) a term reads as written.
export type Term = keyof typeof import("../../scene/locale/en.json");

let table: Record<string, string> = {};

export function setTexts(texts: Record<string, string> | undefined): void {
  table = texts ?? {};
}

// The term's text with its {name} places filled in.
export function t(term: Term, values: Record<string, string | number> = {}): string {
  const translated = table[term];
  const text = typeof translated === "string" && translated.length > 0 ? translated : term;
  return text.replace(/\{(\w+)\}/g, (_, name: string) => String(values[name] ?? ""));
}

export function duration(seconds: number): string {
  const total = Math.max(0, Math.round(seconds / 60));
  const h = Math.floor(total / 60);
  const m = total % 60;
  return h > 0 ? t("{h} h {m} min", { h, m }) : t("{m} min", { m });
}
