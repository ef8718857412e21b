// The page's own texts are terms of the game's locale tables, in both
// languages, and each language's text keeps the term's {places}.
import { test } from "node:test";
import assert from "node:assert/strict";
import { readdirSync, readFileSync } from "node:fs";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const root = resolve(dirname(fileURLToPath(import.meta.url)), "..", "..");

const table = (language) => JSON.parse(readFileSync(join(root, "scene", "locale", `${language}.json`), "utf8"));
const places = (text) => [...text.matchAll(/\{(\w+)\}/g)].map((m) => m[1]).sort();

test("every text the page writes is a term of both locale tables, with the same places", () => {
  const tables = { en: table("en"), ru: table("ru") };
  const src = join(root, "web", "src");
  const terms = new Set();
  for (const file of readdirSync(src, { recursive: true }).filter((f) => f.endsWith(".ts"))) {
    for (const m of readFileSync(join(src, file), "utf8").matchAll(/\bt\(\s*("(?:[^"\\]|\\.)*")/g)) terms.add(JSON.parse(m[1]));
  }
  assert.ok(terms.size > 50, `only ${terms.size} texts found`);
  const faults = [];
  for (const term of terms) {
    for (const [language, texts] of Object.entries(tables)) {
      if (typeof texts[term] !== "string" || texts[term] === "") faults.push(`${language} lacks "${term}"`);
      else if (places(texts[term]).join() !== places(term).join()) faults.push(`${language} "${texts[term]}" has other places than "${term}"`);
    }
  }
  assert.deepEqual(faults, []);
});
