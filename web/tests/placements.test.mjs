// The world's walk over the scene's placements, which leaves alone what did
// not move, gives every object shown the world matrix three.js's own walk
// gives, frame after frame, as things move, turn, grow, change parents and
// hide and show again (a hidden one is placed when it shows).
import { test } from "node:test";
import assert from "node:assert/strict";
import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { transformSync } from "esbuild";
import * as THREE from "three";

const web = join(dirname(fileURLToPath(import.meta.url)), "..");
const source = transformSync(readFileSync(join(web, "src", "placements.ts"), "utf8"), { loader: "ts", format: "esm" }).code;
const { updatePlacements } = await import(`data:text/javascript,${encodeURIComponent(source)}`);

// Two alike trees: one walked by three.js, the other by the world.
function build() {
  const scene = new THREE.Scene();
  const all = [scene];
  let seed = 3;
  const rand = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
  for (let i = 1; i < 40; ++i) {
    const o = i % 3 ? new THREE.Group() : new THREE.Mesh();
    o.position.set(rand() * 4, rand(), rand() * 4);
    o.rotation.y = rand();
    all[Math.floor(rand() * all.length)].add(o);
    all.push(o);
  }
  return all;
}

const shown = (o) => {
  for (let a = o; a; a = a.parent) if (!a.visible) return false;
  return true;
};

test("the placements match three.js's after moves, turns, scales, new parents and hiding", () => {
  const ours = build();
  const theirs = build();
  let seed = 11;
  const rand = () => (seed = (seed * 16807) % 2147483647) / 2147483647;
  const changes = [
    (o) => o.position.set(rand(), rand(), rand()),
    (o) => (o.rotation.x = rand()),
    (o) => o.scale.setScalar(0.5 + rand()),
    (o, all, i) => {
      // A new parent that is not one of its own descendants.
      const p = Math.floor(rand() * i);
      all[p].add(o);
    },
    (o) => (o.visible = !o.visible),
    () => undefined,
  ];
  for (let frame = 0; frame < 60; ++frame) {
    // A few objects change each frame, most stand still.
    for (let k = 0; k < 3; ++k) {
      const i = 1 + Math.floor(rand() * (ours.length - 1));
      const change = changes[Math.floor(rand() * changes.length)];
      const state = seed;
      change(ours[i], ours, i);
      seed = state;
      change(theirs[i], theirs, i);
    }
    updatePlacements(ours[0]);
    theirs[0].updateMatrixWorld();
    for (let i = 0; i < ours.length; ++i)
      if (shown(ours[i]))
        assert.deepEqual(ours[i].matrixWorld.elements, theirs[i].matrixWorld.elements, `object ${i} in frame ${frame}`);
  }
});

test("a thing hidden while its parent moved is placed anew when it shows", () => {
  const parent = new THREE.Group();
  const child = new THREE.Mesh();
  const grandchild = new THREE.Mesh();
  parent.add(child);
  child.add(grandchild);
  child.position.set(1, 0, 0);
  grandchild.position.set(0, 1, 0);
  updatePlacements(parent);
  child.visible = false;
  parent.position.set(5, 0, 0);
  updatePlacements(parent);
  child.visible = true;
  updatePlacements(parent);
  assert.deepEqual(child.matrixWorld.elements.slice(12, 15), [6, 0, 0]);
  assert.deepEqual(grandchild.matrixWorld.elements.slice(12, 15), [6, 1, 0]);
});
