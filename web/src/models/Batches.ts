import * as THREE from "three";

const CAPACITY = 256;
const hidden = new THREE.Matrix4().makeScale(0, 0, 0);

// Models of which there are many alike (products, customers) are drawn as
// instances: one draw call for every copy of a look. A model keeps an empty
// anchor in its own tree; its instance takes the anchor's world placement
// each frame.
export interface Instanced {
  key: string;
  // Made only for the first copy of its look (the others share its mesh).
  geometry: () => THREE.BufferGeometry;
  material: THREE.Material;
  anchor: THREE.Object3D;
  // Casts a shadow; "only": casts one and is not drawn itself (see shadowAtRest).
  shadows: boolean | "only";
}

// The layer of what is drawn only into the shadow map (the key light's
// shadow camera sees it, the view's camera does not).
export const SHADOW_ONLY_LAYER = 1;

interface Batch {
  mesh: THREE.InstancedMesh;
  anchors: (THREE.Object3D | null)[];
  free: number[];
  radius: number; // of one copy, about its anchor
}

// three.js picks a material's shader program again whenever the next thing
// drawn with it differs in kind (instanced or not), and working out which
// program that is costs more than drawing: instances have a copy of each
// material of their own, and one of their own to draw their shadows with
// (three.js draws every other shadow with one material).
const forInstances = new Map<THREE.Material, THREE.Material>();
const instancesShadow = new THREE.MeshDepthMaterial();
function instanceMaterial(m: THREE.Material): THREE.Material {
  let copy = forInstances.get(m);
  if (!copy) forInstances.set(m, (copy = m.clone()));
  return copy;
}

const point = new THREE.Vector3();
const bounds = new THREE.Box3();
const scale = new THREE.Vector3();

export class Batches {
  private readonly batches = new Map<string, Batch>();

  constructor(private readonly scene: THREE.Scene) {}

  add(item: Instanced): () => void {
    let batch = this.batches.get(item.key);
    if (!batch) {
      const geometry = item.geometry();
      const mesh = new THREE.InstancedMesh(geometry, instanceMaterial(item.material), CAPACITY);
      mesh.count = 0;
      mesh.castShadow = item.shadows !== false;
      if (item.shadows === "only") mesh.layers.set(SHADOW_ONLY_LAYER);
      mesh.customDepthMaterial = instancesShadow;
      mesh.receiveShadow = true;
      // Culled by the sphere round the copies shown (sync), so a look with
      // none in sight costs no draw call, in the view or in the shadows.
      mesh.boundingSphere = new THREE.Sphere();
      mesh.instanceMatrix.setUsage(THREE.DynamicDrawUsage);
      if (!geometry.boundingSphere) geometry.computeBoundingSphere();
      const sphere = geometry.boundingSphere!;
      batch = { mesh, anchors: [], free: [], radius: sphere.center.length() + sphere.radius };
      this.batches.set(item.key, batch);
      this.scene.add(mesh);
    }
    const b = batch;
    const index = b.free.pop() ?? b.anchors.length;
    if (index >= CAPACITY) return () => undefined;
    b.anchors[index] = item.anchor;
    return () => {
      b.anchors[index] = null;
      b.free.push(index);
    };
  }

  // Each instance where its anchor is, or nowhere while the anchor is unseen;
  // only the copies that moved go to the GPU again. Says whether a copy that
  // casts a shadow moved, came or went.
  sync(): boolean {
    let shadows = false;
    for (const b of this.batches.values()) {
      let count = 0;
      let reach = 0;
      let first = Infinity;
      let last = -1;
      bounds.makeEmpty();
      const placed = b.mesh.instanceMatrix.array as Float32Array;
      const anchors = b.anchors;
      for (let i = 0, n = anchors.length; i < n; i++) {
        const anchor = anchors[i];
        const seen = anchor !== null && shown(anchor);
        const m = seen ? anchor.matrixWorld : hidden;
        if (!sameAt(placed, i * 16, m.elements)) {
          b.mesh.setMatrixAt(i, m);
          first = Math.min(first, i);
          last = i;
        }
        if (seen) {
          count = i + 1;
          bounds.expandByPoint(point.setFromMatrixPosition(m));
          scale.setFromMatrixScale(m);
          reach = Math.max(reach, b.radius * Math.max(scale.x, scale.y, scale.z));
        }
      }
      if (b.mesh.castShadow && (last >= 0 || b.mesh.count !== count)) shadows = true;
      b.mesh.count = count;
      if (last >= 0) {
        const matrices = b.mesh.instanceMatrix;
        matrices.clearUpdateRanges();
        matrices.addUpdateRange(first * 16, (last - first + 1) * 16);
        matrices.needsUpdate = true;
      }
      const sphere = b.mesh.boundingSphere!;
      if (bounds.isEmpty()) sphere.set(point.set(0, 0, 0), 0);
      else {
        bounds.getBoundingSphere(sphere);
        sphere.radius += reach;
      }
    }
    return shadows;
  }

  clear(): void {
    for (const b of this.batches.values()) {
      this.scene.remove(b.mesh);
      b.mesh.geometry.dispose();
      b.mesh.dispose();
    }
    this.batches.clear();
  }
}

// Whether a copy's matrix as the GPU has it is this one (to the float the
// GPU keeps).
function sameAt(placed: Float32Array, at: number, m: number[]): boolean {
  for (let k = 0; k < 16; k++) if (placed[at + k] !== Math.fround(m[k])) return false;
  return true;
}

function shown(o: THREE.Object3D): boolean {
  let a = o;
  for (; a.parent; a = a.parent) if (!a.visible) return false;
  return (a as THREE.Scene).isScene === true;
}
