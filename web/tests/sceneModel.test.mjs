// What of the scene a delta touches: the objects it changed and their trees,
// but not a child that is inactive itself nor anything under it (hidden
// whatever its parents do), which is touched, its tree with it, when it
// turns active, placed where its parents are by then.
import { test } from "node:test";
import assert from "node:assert/strict";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { buildSync } from "esbuild";

const web = join(dirname(fileURLToPath(import.meta.url)), "..");
const code = buildSync({ entryPoints: [join(web, "src", "sceneModel.ts")], bundle: true, format: "esm", write: false }).outputFiles[0].text;
const { SceneModel } = await import(`data:text/javascript,${encodeURIComponent(code)}`);

const object = (id, parent, name, active = true, position = [0, 0, 0]) => ({
  id, parent, name, active, position, rotation: [0, 0, 0], scale: [1, 1, 1], components: [],
});

// A product on the belt with the looks of its stages: the one it is at, and
// two it has not reached (one with a topping of its own).
function product() {
  const model = new SceneModel();
  model.reset({
    type: "scene",
    objects: [
      object(1, null, "Product", true, [1, 0, 0]),
      object(2, 1, "Look0"),
      object(3, 1, "Look1", false),
      object(4, 3, "Topping"),
      object(5, 1, "Look2", false),
      object(6, 2, "Icing"),
    ],
  });
  return model;
}

const names = (model, changes) => [...changes.touched].map((id) => model.get(id).state.name).sort();

test("a delta touches what it changed and the trees under it, but not what an inactive child hides", () => {
  const cases = [
    { what: "the product moves", delta: [{ id: 1, position: [2, 0, 0] }], touched: ["Icing", "Look0", "Product"] },
    { what: "a look not reached changes itself", delta: [{ id: 5, position: [0, 1, 0] }], touched: ["Look2"] },
    { what: "a look turns active", delta: [{ id: 3, active: true }], touched: ["Look1", "Topping"] },
    { what: "the product hides", delta: [{ id: 1, active: false }], touched: ["Icing", "Look0", "Product"] },
    {
      what: "the product moves on to its next stage",
      delta: [{ id: 1, position: [3, 0, 0] }, { id: 2, active: false }, { id: 3, active: true }],
      touched: ["Icing", "Look0", "Look1", "Product", "Topping"],
    },
    {
      // Listed before its parent: touched all the same.
      what: "a look turns active in the delta its product moves",
      delta: [{ id: 3, active: true }, { id: 1, position: [3, 0, 0] }],
      touched: ["Icing", "Look0", "Look1", "Product", "Topping"],
    },
  ];
  for (const c of cases) {
    const model = product();
    assert.deepEqual(names(model, model.apply({ type: "delta", frame: 1, objects: c.delta })), c.touched, c.what);
  }
});

test("a look that turns active after its product moved on is where the product is now", () => {
  const model = product();
  for (let x = 2; x <= 5; ++x) model.apply({ type: "delta", frame: x, objects: [{ id: 1, position: [x, 0, 0] }] });
  const changes = model.apply({ type: "delta", frame: 6, objects: [{ id: 3, active: true }] });
  assert.ok(changes.touched.has(4));
  assert.deepEqual(model.worldPosition(4), [5, 0, 0]);
  assert.deepEqual(model.worldPosition(3), [5, 0, 0]);
});
