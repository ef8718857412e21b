// The instanced copies of many-alike models: each copy where its anchor is
// (nowhere while the anchor is hidden), and only the copies that moved sent
// to the GPU again.
import { test } from "node:test";
import assert from "node:assert/strict";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { buildSync } from "esbuild";

const web = join(dirname(fileURLToPath(import.meta.url)), "..");
const code = buildSync({ entryPoints: [join(web, "src", "models", "Batches.ts")], bundle: true, format: "esm", write: false }).outputFiles[0].text;
const { Batches } = await import(`data:text/javascript,${encodeURIComponent(code)}`);
const THREE = await import("three");

test("copies follow their anchors, hidden ones go nowhere, and only moved ones are sent again", () => {
  const scene = new THREE.Scene();
  const batches = new Batches(scene);
  const anchors = [0, 1, 2].map((i) => {
    const holder = new THREE.Group();
    holder.position.set(i * 2, 0, 0);
    const anchor = new THREE.Object3D();
    holder.add(anchor);
    scene.add(holder);
    batches.add({ key: "cake", geometry: () => new THREE.BoxGeometry(), material: new THREE.MeshBasicMaterial(), anchor, shadows: false });
    return anchor;
  });
  const mesh = scene.children.find((o) => o.isInstancedMesh);
  const copyAt = (i) => Array.from(mesh.instanceMatrix.array.slice(i * 16, i * 16 + 16));
  const placed = (o) => Array.from(new Float32Array(o.matrixWorld.elements));
  const frame = () => {
    scene.updateMatrixWorld();
    const version = mesh.instanceMatrix.version;
    batches.sync();
    return mesh.instanceMatrix.version > version ? mesh.instanceMatrix.updateRanges.map((r) => [r.start / 16, r.count / 16]) : [];
  };

  frame();
  assert.equal(mesh.count, 3);
  for (let i = 0; i < 3; ++i) assert.deepEqual(copyAt(i), placed(anchors[i]), `copy ${i}`);
  assert.deepEqual(frame(), [], "nothing moved: nothing sent");

  anchors[1].parent.position.x += 0.25;
  assert.deepEqual(frame(), [[1, 1]], "the moved copy alone is sent");
  assert.deepEqual(copyAt(1), placed(anchors[1]));

  anchors[2].parent.visible = false;
  assert.deepEqual(frame(), [[2, 1]]);
  assert.equal(mesh.count, 2, "no copy drawn past the last one shown");
  assert.deepEqual(copyAt(2).slice(0, 11), new Array(11).fill(0), "a hidden anchor's copy has no size");
  anchors[2].parent.visible = true;
  anchors[0].parent.position.z = 1;
  assert.deepEqual(frame(), [[0, 3]]);
  for (let i = 0; i < 3; ++i) assert.deepEqual(copyAt(i), placed(anchors[i]), `copy ${i} after showing again`);
});
