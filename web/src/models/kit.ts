import * as THREE from "three";
import { mergeGeometries } from "three/examples/jsm/utils/BufferGeometryUtils.js";
import { RoundedBoxGeometry } from "three/examples/jsm/geometries/RoundedBoxGeometry.js";
import type { Instanced } from "./Batches";

// The game's palette: warm confectionery colours that keep their contrast
// under the key light.
export const PALETTE = {
  cream: "#fff4e2",
  vanilla: "#f6e3c5",
  caramel: "#d9924a",
  chocolate: "#6b3f2a",
  cocoa: "#8e5b3a",
  strawberry: "#e8577e",
  pink: "#f4b6c2",
  mint: "#7fd1b9",
  teal: "#2f9e94",
  sky: "#9fd3f0",
  lemon: "#ffd166",
  steel: "#9aa7b8",
  steelDark: "#5d6878",
  rubber: "#3a3340",
  wood: "#c58b54",
  woodDark: "#9c6535",
  cardboard: "#d5a86c",
  brick: "#e9c9a8",
  grass: "#9fd38a",
  grassDark: "#7fbf6e",
  skin: "#f2c29b",
  white: "#ffffff",
  ink: "#2b2233",
  glass: "#cfeefc",
  red: "#e2514a",
  gold: "#f4b63a",
};

const matte = new THREE.MeshStandardMaterial({ vertexColors: true, roughness: 0.72, metalness: 0.02 });
const glossy = new THREE.MeshStandardMaterial({ vertexColors: true, roughness: 0.32, metalness: 0.08 });
const metal = new THREE.MeshStandardMaterial({ vertexColors: true, roughness: 0.38, metalness: 0.45 });
export const materials = { matte, glossy, metal };

// The shapes every model is put together from, made once; parts are copies
// moved into place and painted by vertex colour, then merged so a model
// costs a draw call or two.
const base: Record<"box" | "round" | "cylinder" | "cone" | "sphere" | "torus", THREE.BufferGeometry> = {
  box: new THREE.BoxGeometry(1, 1, 1),
  round: new RoundedBoxGeometry(1, 1, 1, 2, 0.12),
  cylinder: new THREE.CylinderGeometry(0.5, 0.5, 1, 20),
  cone: new THREE.CylinderGeometry(0, 0.5, 1, 20),
  sphere: new THREE.SphereGeometry(0.5, 12, 8),
  torus: new THREE.TorusGeometry(0.5, 0.12, 8, 20),
};
// Merging wants every part alike: all without an index. And plain geometry:
// a shape class's own clone builds a default shape of its kind first (the
// rounded box a whole one), only to copy over it.
for (const k of Object.keys(base) as (keyof typeof base)[])
  base[k] = new THREE.BufferGeometry().copy(base[k].index ? base[k].toNonIndexed() : base[k]);
export type BaseShape = keyof typeof base;

export interface Place {
  at?: [number, number, number];
  size?: [number, number, number];
  rot?: [number, number, number];
}

const m = new THREE.Matrix4();
const q = new THREE.Quaternion();
const e = new THREE.Euler();
const v = new THREE.Vector3();
const s = new THREE.Vector3();
const colour = new THREE.Color();

export function shapeGeometry(shape: BaseShape, color: THREE.ColorRepresentation, place: Place = {}): THREE.BufferGeometry {
  const g = base[shape].clone();
  const [rx, ry, rz] = place.rot ?? [0, 0, 0];
  q.setFromEuler(e.set(rx, ry, rz));
  v.set(...(place.at ?? [0, 0, 0]));
  s.set(...(place.size ?? [1, 1, 1]));
  g.applyMatrix4(m.compose(v, q, s));
  colour.set(color);
  const n = g.getAttribute("position").count;
  const c = new Float32Array(n * 3);
  for (let i = 0; i < n; ++i) {
    c[i * 3] = colour.r;
    c[i * 3 + 1] = colour.g;
    c[i * 3 + 2] = colour.b;
  }
  g.setAttribute("color", new THREE.BufferAttribute(c, 3));
  return g;
}

// A set of parts to merge into one mesh, made when the mesh is asked for
// (a model's copy of a look that is drawn already asks for none).
export class Parts {
  private readonly list: { shape: BaseShape; color: THREE.Color; place: Place }[] = [];

  add(shape: BaseShape, color: THREE.ColorRepresentation, place: Place = {}): this {
    this.list.push({ shape, color: new THREE.Color(color), place: { ...place } });
    return this;
  }

  get empty(): boolean {
    return this.list.length === 0;
  }

  mesh(material: THREE.Material = matte, shadows = true): THREE.Mesh {
    const made = this.list.map((p) => shapeGeometry(p.shape, p.color, p.place));
    const geometry = made.length === 1 ? made[0] : mergeGeometries(made, false)!;
    for (const g of made) if (g !== geometry) g.dispose();
    this.list.length = 0;
    const mesh = new THREE.Mesh(geometry, material);
    mesh.castShadow = shadows;
    mesh.receiveShadow = true;
    mesh.userData.ownGeometry = true;
    return mesh;
  }
}

// A part alike in every copy of a model (a machine's body, a truck's wheels):
// drawn as an instance among its likes, one draw call for all of them. The
// anchor stands in the model's tree where the mesh would, and moves, turns
// and scales as the mesh would have.
export function sharedPart(
  parent: THREE.Object3D,
  key: string,
  parts: Parts,
  material: THREE.Material = matte,
  shadows = true,
): { anchor: THREE.Object3D; look: Instanced } {
  const anchor = new THREE.Object3D();
  parent.add(anchor);
  let made: THREE.BufferGeometry | undefined;
  return { anchor, look: { key, geometry: () => (made ??= parts.mesh(material, false).geometry), material, anchor, shadows } };
}

// The shadow of a part that moves a little in place all the time (a
// machine's squash as it bakes): cast by a twin at rest, drawn only into the
// key light's shadow map, so that the map need not be drawn anew for the
// motion. The part itself casts none; the twin stands at the same place
// under `parent`, which does not move with the part.
export function shadowAtRest(parent: THREE.Object3D, look: Instanced): Instanced {
  const anchor = new THREE.Object3D();
  anchor.position.copy(look.anchor.position);
  anchor.quaternion.copy(look.anchor.quaternion);
  anchor.scale.copy(look.anchor.scale);
  parent.add(anchor);
  return { key: `${look.key}:rest`, geometry: look.geometry, material: look.material, anchor, shadows: "only" };
}

// The soft spot a thing that moves all the time (a figure, a truck) lays on
// the ground in place of a shadow in the key light's map, which would have
// to be drawn anew every frame for it. Every spot of a shape is an instance
// of one flat mesh: one draw call for all of them. `y` is the thing's
// bottom in its model; the spot is as wide and deep as asked.
export function groundSpot(parent: THREE.Object3D, shape: "round" | "box", width: number, depth: number, y: number): Instanced {
  const anchor = new THREE.Object3D();
  anchor.position.y = y + 0.01;
  anchor.scale.set(width, 1, depth);
  parent.add(anchor);
  return { key: `spot:${shape}`, geometry: spotGeometry, material: spotMaterial(shape), anchor, shadows: false };
}

const spotMaterials = new Map<string, THREE.Material>();
function spotMaterial(shape: "round" | "box"): THREE.Material {
  let made = spotMaterials.get(shape);
  if (made) return made;
  const canvas = document.createElement("canvas");
  canvas.width = canvas.height = 64;
  const ctx = canvas.getContext("2d")!;
  // A white shape blurred at its edge on black: how much the spot darkens.
  ctx.fillStyle = "#000000";
  ctx.fillRect(0, 0, 64, 64);
  ctx.filter = "blur(6px)";
  ctx.fillStyle = "#ffffff";
  ctx.beginPath();
  if (shape === "round") ctx.ellipse(32, 32, 20, 20, 0, 0, Math.PI * 2);
  else ctx.roundRect(12, 12, 40, 40, 8);
  ctx.fill();
  const map = new THREE.CanvasTexture(canvas);
  made = new THREE.MeshBasicMaterial({
    color: PALETTE.ink,
    alphaMap: map,
    transparent: true,
    opacity: 0.38,
    depthWrite: false,
    // Drawn over the ground it lies on, never into it.
    polygonOffset: true,
    polygonOffsetFactor: -2,
    polygonOffsetUnits: -2,
  });
  spotMaterials.set(shape, made);
  return made;
}

function spotGeometry(): THREE.BufferGeometry {
  // The spot's canvas has a margin for its blur: the plane is a little
  // larger than the spot asked for.
  return new THREE.PlaneGeometry(1.6, 1.6).rotateX(-Math.PI / 2);
}

// A key part naming a colour and a size, for looks that are alike only in both.
export function lookKey(color: THREE.ColorRepresentation, size: number[]): string {
  return `${new THREE.Color(color).getHexString()}:${size.map((v) => v.toFixed(3)).join(",")}`;
}

// Frees what a model made for itself: merged geometry and its own textures;
// the shared materials stay.
export function disposeModel(root: THREE.Object3D): void {
  root.traverse((o) => {
    const mesh = o as THREE.Mesh;
    if (mesh.userData.ownGeometry) mesh.geometry?.dispose();
    if (mesh.userData.ownMaterial) {
      const mat = mesh.material as THREE.MeshStandardMaterial;
      mat.map?.dispose();
      mat.dispose();
    }
  });
}

export function lighten(color: THREE.ColorRepresentation, amount: number): THREE.Color {
  const c = new THREE.Color(color);
  return amount >= 0 ? c.lerp(new THREE.Color("#ffffff"), amount) : c.lerp(new THREE.Color("#000000"), -amount);
}

// A small canvas painted once into a texture that repeats.
export function canvasTexture(size: number, paint: (ctx: CanvasRenderingContext2D, size: number) => void): THREE.CanvasTexture {
  const canvas = document.createElement("canvas");
  canvas.width = canvas.height = size;
  paint(canvas.getContext("2d")!, size);
  const t = new THREE.CanvasTexture(canvas);
  t.colorSpace = THREE.SRGBColorSpace;
  t.wrapS = t.wrapT = THREE.RepeatWrapping;
  t.anisotropy = 4;
  return t;
}

// How far a looped motion has gone, 0..1.
export function cycle(t: number, period: number): number {
  return (((t / period) % 1) + 1) % 1;
}

// 0 → 1 → 0 over a trigger's length: the shape of a press, a pump, a hop.
export function bump(since: number, length: number): number {
  if (since < 0 || since >= length) return 0;
  return Math.sin((since / length) * Math.PI);
}
