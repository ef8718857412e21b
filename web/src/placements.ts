import type * as THREE from "three";

// What an object's matrix was last made from: its parent and its position,
// rotation and scale (kept on the object: a look-up aside would cost about
// what it saves).
interface Made {
  parent: THREE.Object3D | null;
  from: Float64Array;
}
type Placed = THREE.Object3D & { madeFrom?: Made };

// Whether the object's position, rotation or scale (or its parent) differ
// from what its matrix was made from; remembers them if so.
function moved(o: THREE.Object3D): boolean {
  const p = o.position;
  const q = o.quaternion;
  const s = o.scale;
  let m = (o as Placed).madeFrom;
  if (!m) {
    m = { parent: o.parent, from: new Float64Array(10) };
    (o as Placed).madeFrom = m;
  } else {
    const f = m.from;
    if (
      m.parent === o.parent &&
      f[0] === p.x && f[1] === p.y && f[2] === p.z &&
      f[3] === q.x && f[4] === q.y && f[5] === q.z && f[6] === q.w &&
      f[7] === s.x && f[8] === s.y && f[9] === s.z
    )
      return false;
    m.parent = o.parent;
  }
  const f = m.from;
  f[0] = p.x; f[1] = p.y; f[2] = p.z;
  f[3] = q.x; f[4] = q.y; f[5] = q.z; f[6] = q.w;
  f[7] = s.x; f[8] = s.y; f[9] = s.z;
  return true;
}

// Brings the world placement of everything shown under root up to date, as
// three.js's own updateMatrixWorld does, but makes an object's matrices anew
// only when it or a parent moved: most of a scene stands still from frame to
// frame, and three.js makes every matrix anew every time. What is hidden
// waits until it shows (whoever reads a hidden thing's placement updates it
// himself, as three.js's updateWorldMatrix does).
export function updatePlacements(root: THREE.Object3D, parentMoved = false): void {
  if (!root.visible) {
    // Its parent's move is owed to it and its children when it shows.
    if (parentMoved) root.matrixWorldNeedsUpdate = true;
    return;
  }
  let again = parentMoved || root.matrixWorldNeedsUpdate;
  if (root.matrixAutoUpdate && moved(root)) {
    root.updateMatrix();
    again = true;
  }
  if (again) {
    if (root.matrixWorldAutoUpdate) {
      if (root.parent === null) root.matrixWorld.copy(root.matrix);
      else root.matrixWorld.multiplyMatrices(root.parent.matrixWorld, root.matrix);
    }
    root.matrixWorldNeedsUpdate = false;
  }
  const children = root.children;
  for (let i = 0, n = children.length; i < n; i++) updatePlacements(children[i], again);
}
