import type * as THREE from "three";

// The key light's shadow map is drawn again only when what it shows
// changed: a thing that casts a shadow moved, came, went, showed or hid, or
// the light moved. Most of the world stands still (machines, storages,
// counters); what moves all the time (figures, trucks) lays a soft spot of
// its own on the ground instead of casting into the map. Drawing the map is
// a second pass over the whole scene. The instanced batches say themselves
// when a copy that casts moved (Batches.sync).
export class ShadowCache {
  // The meshes that cast shadows, by the tree they were found in.
  private readonly trees = new Map<THREE.Object3D, THREE.Mesh[]>();
  // Each caster as the map last drew it: shown or not, and its placement.
  private readonly drawn = new Map<THREE.Mesh, Float32Array>();
  private due = true;

  // Looks for the casters in a tree that has come into the scene, or again
  // in one built anew (a caster new to the map is drawn into it at the next
  // check).
  watch(root: THREE.Object3D): void {
    const casters: THREE.Mesh[] = [];
    root.traverse((o) => {
      if ((o as THREE.Mesh).isMesh && o.castShadow) casters.push(o as THREE.Mesh);
    });
    const before = this.trees.get(root);
    if (before) this.drop(before.filter((c) => !casters.includes(c)));
    if (casters.length > 0) this.trees.set(root, casters);
    else this.trees.delete(root);
  }

  // A tree gone from the scene: the map is drawn again if it showed a caster of it.
  forget(root: THREE.Object3D): void {
    const casters = this.trees.get(root);
    if (!casters) return;
    this.trees.delete(root);
    this.drop(casters);
  }

  private drop(casters: THREE.Mesh[]): void {
    for (const c of casters) {
      if (this.drawn.get(c)?.[16] === 1) this.due = true;
      this.drawn.delete(c);
    }
  }

  // Something the map shows changed in a way the casters do not tell (the
  // light moved, instances moved).
  invalidate(): void {
    this.due = true;
  }

  // Whether the map must be drawn this frame, from the casters' placements
  // as they are now (brought up to date, after the frame's culling); if so,
  // it is taken as drawn.
  check(): boolean {
    let due = this.due;
    for (const casters of this.trees.values())
      for (const c of casters) {
        let was = this.drawn.get(c);
        if (!was) {
          // New to the map: not in it yet.
          this.drawn.set(c, (was = new Float32Array(17).fill(NaN)));
          was[16] = 0;
        }
        const shown = inScene(c) ? 1 : 0;
        if (was[16] !== shown) {
          was[16] = shown;
          due = true;
        }
        if (!shown) continue;
        const m = c.matrixWorld.elements;
        for (let k = 0; k < 16; k++)
          if (was[k] !== Math.fround(m[k])) {
            was[k] = m[k];
            due = true;
          }
      }
    this.due = false;
    return due;
  }

  clear(): void {
    this.trees.clear();
    this.drawn.clear();
    this.due = true;
  }
}

// Shown, as the renderer finds it: it and every parent visible, up to the scene.
function inScene(o: THREE.Object3D): boolean {
  let a: THREE.Object3D | null = o;
  for (; a; a = a.parent) {
    if (!a.visible) return false;
    if ((a as THREE.Scene).isScene) return true;
  }
  return false;
}
