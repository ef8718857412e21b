// The key light's shadow map is drawn again only when a caster it shows
// moved, came, went, showed or hid (or the world says so itself).
import { test } from "node:test";
import assert from "node:assert/strict";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { buildSync } from "esbuild";

const web = join(dirname(fileURLToPath(import.meta.url)), "..");
const bundle = (file) =>
  buildSync({ entryPoints: [join(web, "src", ...file)], bundle: true, format: "esm", write: false, external: ["three"] }).outputFiles[0].text;
const load = (file) => import(`data:text/javascript,${encodeURIComponent(bundle(file).replace(/from "three"/g, `from "${import.meta.resolve("three")}"`))}`);
const { ShadowCache } = await load(["ShadowCache.ts"]);
const { Batches } = await load(["models", "Batches.ts"]);
const THREE = await import("three");

// A scene with a machine (a caster) and its label (no shadow); the cache
// watching the machine's tree.
function world() {
  const scene = new THREE.Scene();
  const machine = new THREE.Group();
  const body = new THREE.Mesh(new THREE.BoxGeometry(), new THREE.MeshStandardMaterial());
  body.castShadow = true;
  const label = new THREE.Mesh(new THREE.PlaneGeometry(), new THREE.MeshBasicMaterial());
  machine.add(body, label);
  scene.add(machine);
  const cache = new ShadowCache();
  cache.watch(machine);
  const frame = () => {
    scene.updateMatrixWorld(true);
    return cache.check();
  };
  assert.equal(frame(), true, "a caster new to the map is drawn into it");
  assert.equal(frame(), false, "nothing changed");
  return { scene, machine, body, label, cache, frame };
}

test("the map is drawn again exactly when what casts into it changed", () => {
  const cases = [
    ["the caster moves", ({ body }) => body.position.set(1, 0, 0), true],
    ["its tree moves", ({ machine }) => machine.rotation.set(0, 1, 0), true],
    ["the caster hides", ({ body }) => (body.visible = false), true],
    ["its tree is culled from the frame", ({ machine }) => (machine.visible = false), true],
    ["the world says so (the light moved)", ({ cache }) => cache.invalidate(), true],
    ["the tree goes while it shows", ({ cache, machine }) => cache.forget(machine), true],
    ["a mesh that casts no shadow moves", ({ label }) => label.position.set(0, 3, 0), false],
    ["the same tree is looked at again", ({ cache, machine }) => cache.watch(machine), false],
  ];
  for (const [what, change, due] of cases) {
    const w = world();
    change(w);
    assert.equal(w.frame(), due, what);
    assert.equal(w.frame(), false, `${what}: drawn once, then kept`);
  }
});

test("a hidden caster costs the map nothing until it shows again", () => {
  const w = world();
  w.machine.visible = false;
  assert.equal(w.frame(), true, "it hid");
  w.body.position.set(0, 0, 5);
  assert.equal(w.frame(), false, "it moved while hidden");
  w.cache.forget(w.machine);
  assert.equal(w.frame(), false, "it went while hidden");
  w.cache.watch(w.machine);
  assert.equal(w.frame(), false, "back in the cache, still hidden");
  w.machine.visible = true;
  assert.equal(w.frame(), true, "it shows where it moved to");
});

test("batches say when a copy that casts a shadow moved, came or went, and only then", () => {
  const scene = new THREE.Scene();
  const batches = new Batches(scene);
  const look = (key, shadows) => {
    const anchor = new THREE.Object3D();
    scene.add(anchor);
    return { key, geometry: () => new THREE.BoxGeometry(), material: new THREE.MeshStandardMaterial(), anchor, shadows };
  };
  const caster = look("caster", true);
  const rest = look("rest", "only");
  const plain = look("plain", false);
  const release = [caster, rest, plain].map((l) => batches.add(l));
  const sync = () => {
    scene.updateMatrixWorld(true);
    return batches.sync();
  };
  assert.equal(sync(), true, "copies came");
  assert.equal(sync(), false, "nothing moved");
  plain.anchor.position.set(2, 0, 0);
  assert.equal(sync(), false, "a copy without a shadow moved");
  rest.anchor.position.set(2, 0, 0);
  assert.equal(sync(), true, "a copy drawn only into the shadows moved");
  caster.anchor.visible = false;
  assert.equal(sync(), true, "a casting copy hid");
  release[0]();
  assert.equal(sync(), false, "a hidden copy went");
  // The copy drawn only into the shadow map is not seen by the view's camera.
  const only = scene.children.find((o) => o.isInstancedMesh && o.layers.mask !== 1);
  assert.ok(only && only.castShadow && !only.layers.test(new THREE.Camera().layers));
});
