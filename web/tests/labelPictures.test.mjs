// The world's text labels share one picture for each text: drawn once,
// kept while any label shows it and for a while after, freed oldest first.
import { test } from "node:test";
import assert from "node:assert/strict";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { buildSync } from "esbuild";

const web = join(dirname(fileURLToPath(import.meta.url)), "..");
const code = buildSync({ entryPoints: [join(web, "src", "LabelPictures.ts")], bundle: true, format: "esm", write: false, external: ["three"] })
  .outputFiles[0].text.replace(/from "three"/g, `from "${import.meta.resolve("three")}"`);
const { LabelPictures } = await import(`data:text/javascript,${encodeURIComponent(code)}`);

// A stand-in for the canvas drawing: what was drawn, on which canvas, and
// which pictures were freed.
function pictures(keep) {
  const drawn = [];
  const freed = [];
  let canvases = 0;
  const draw = (canvas, text) => {
    drawn.push(text);
    canvas.text = text;
    return { aspect: 2, lines: 1, pixelHeight: 64, pixelWidth: 128, pad: 12 };
  };
  const labels = new LabelPictures(draw, () => ({ id: ++canvases }), keep);
  const take = labels.take.bind(labels);
  labels.take = (...args) => {
    const taken = take(...args);
    const { texture } = taken.image;
    if (!texture.watched) texture.addEventListener("dispose", () => freed.push(texture.image.text));
    texture.watched = true;
    return taken;
  };
  return { labels, drawn, freed, canvases: () => canvases };
}

test("labels that say the same share one picture, drawn once", () => {
  const { labels, drawn } = pictures(4);
  const a = labels.take("+1.2K", "#fff", null);
  const b = labels.take("+1.2K", "#fff", null);
  assert.equal(a.image, b.image);
  assert.equal(a.image.texture.userData.shared, true, "no label frees it alone");
  const cases = [
    ["another text", "+2K", "#fff", null],
    ["another colour", "+1.2K", "#000", null],
    ["on a backing", "+1.2K", "#fff", "#f4b63a"],
  ];
  for (const [what, text, color, background] of cases) assert.notEqual(labels.take(text, color, background).image, a.image, what);
  assert.deepEqual(drawn, ["+1.2K", "+2K", "+1.2K", "+1.2K"]);
});

test("a picture no label shows is kept for the next, the oldest spares freed first, a shown one never", () => {
  const { labels, drawn, freed, canvases } = pictures(2);
  const shown = labels.take("shown", "#fff", null);
  const keys = ["a", "b", "c"].map((t) => labels.take(t, "#fff", null).key);
  keys.forEach((k) => labels.release(k));
  assert.deepEqual(freed, ["a"], "two spares kept, the oldest freed");
  labels.take("b", "#fff", null);
  assert.deepEqual(drawn, ["shown", "a", "b", "c"], "a spare taken again is not drawn again");
  labels.release(labels.take("d", "#fff", null).key);
  labels.release(labels.take("e", "#fff", null).key);
  assert.deepEqual(freed, ["a", "c"], "b is shown again: c goes before the newer spares");
  assert.equal(labels.take("shown", "#fff", null).image, shown.image, "a picture in use stays whatever the spares do");
  labels.release(shown.key);
  labels.release(shown.key);
  assert.deepEqual(freed, ["a", "c", "d"], "its last label gone, it is the newest spare");
  labels.release("never taken");
  labels.clear();
  assert.equal(labels.size, 0);
  assert.deepEqual(freed.sort(), ["a", "b", "c", "d", "e", "shown"], "all freed on clear, each once");
  assert.equal(canvases(), 5, "six pictures on five canvases: d was drawn on the canvas a let go");
});
