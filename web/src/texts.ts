// The page's own texts in the game's language: the scene message brings the
// locale table, and a text the table lacks stays as written here (English).
let table: Record<string, string> = {};

export function setTexts(texts: Record<string, string> | undefined): void {
  table = texts ?? {};
}

export function t(text: string): string {
  const translated = table[text];
  return typeof translated === "string" && translated.length > 0 ? translated : text;
}
