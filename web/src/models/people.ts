import * as THREE from "three";
import { PALETTE, Parts, bump, groundSpot, lighten, lookKey, materials, sharedPart } from "./kit";
import type { Model } from "./Model";

type Size = [number, number, number];

export type Outfit = "customer" | "seller" | "manager";

const HAIR = ["#3b2a22", "#6b4226", "#c98b4b", "#2b2233", "#e0b070"];

// A rounded figure filling the View's size: feet at its bottom, head at its
// top, a face towards +z. Sellers wear an apron and cap, managers a tie and
// a clipboard.
function figureParts(size: Size, color: THREE.ColorRepresentation, outfit: Outfit, seed: number): Parts {
  const [w, h] = size;
  const r = w * 0.5;
  const foot = -h / 2;
  const p = new Parts();
  const trousers = outfit === "customer" ? lighten(color, -0.45) : PALETTE.ink;
  p.add("round", trousers, { at: [-r * 0.4, foot + h * 0.16, 0], size: [r * 0.62, h * 0.32, r * 0.7] });
  p.add("round", trousers, { at: [r * 0.4, foot + h * 0.16, 0], size: [r * 0.62, h * 0.32, r * 0.7] });
  p.add("round", PALETTE.rubber, { at: [-r * 0.4, foot + h * 0.02, r * 0.1], size: [r * 0.66, h * 0.05, r * 0.9] });
  p.add("round", PALETTE.rubber, { at: [r * 0.4, foot + h * 0.02, r * 0.1], size: [r * 0.66, h * 0.05, r * 0.9] });
  p.add("round", color, { at: [0, foot + h * 0.5, 0], size: [w * 0.95, h * 0.38, w * 0.75] });
  p.add("round", color, { at: [-w * 0.55, foot + h * 0.5, 0], size: [w * 0.2, h * 0.32, w * 0.24] });
  p.add("round", color, { at: [w * 0.55, foot + h * 0.5, 0], size: [w * 0.2, h * 0.32, w * 0.24] });
  p.add("sphere", PALETTE.skin, { at: [-w * 0.56, foot + h * 0.33, 0], size: [w * 0.2, w * 0.2, w * 0.2] });
  p.add("sphere", PALETTE.skin, { at: [w * 0.56, foot + h * 0.33, 0], size: [w * 0.2, w * 0.2, w * 0.2] });
  const headY = foot + h * 0.83;
  const head = h * 0.3;
  p.add("sphere", PALETTE.skin, { at: [0, headY, 0], size: [head, head, head] });
  p.add("sphere", PALETTE.ink, { at: [-head * 0.18, headY + head * 0.05, head * 0.45], size: [head * 0.1, head * 0.12, head * 0.06] });
  p.add("sphere", PALETTE.ink, { at: [head * 0.18, headY + head * 0.05, head * 0.45], size: [head * 0.1, head * 0.12, head * 0.06] });
  p.add("sphere", "#f08a8a", { at: [0, headY - head * 0.18, head * 0.44], size: [head * 0.22, head * 0.08, head * 0.06] });
  const hair = HAIR[seed % HAIR.length];
  p.add("sphere", hair, { at: [0, headY + head * 0.18, -head * 0.06], size: [head * 1.04, head * 0.72, head * 1.0] });
  if (outfit === "seller") {
    p.add("box", PALETTE.white, { at: [0, foot + h * 0.45, w * 0.38], size: [w * 0.7, h * 0.34, 0.03] });
    p.add("cylinder", PALETTE.strawberry, { at: [0, headY + head * 0.45, 0], size: [head * 0.9, head * 0.22, head * 0.9] });
    p.add("box", PALETTE.strawberry, { at: [0, headY + head * 0.38, head * 0.45], size: [head * 0.7, head * 0.05, head * 0.3] });
  } else if (outfit === "manager") {
    p.add("box", PALETTE.white, { at: [0, foot + h * 0.6, w * 0.38], size: [w * 0.3, h * 0.16, 0.02] });
    p.add("box", PALETTE.red, { at: [0, foot + h * 0.56, w * 0.39], size: [w * 0.1, h * 0.2, 0.02] });
    p.add("box", PALETTE.wood, { at: [w * 0.62, foot + h * 0.45, w * 0.2], size: [0.05, h * 0.2, w * 0.4] });
    p.add("box", PALETTE.white, { at: [w * 0.655, foot + h * 0.45, w * 0.2], size: [0.01, h * 0.16, w * 0.32] });
  }
  return p;
}

// Customers bob as they walk and face their path; sellers wave the goods
// over on a sale ("next"); managers shift from foot to foot.
export function figure(size: Size, color: THREE.ColorRepresentation, outfit: Outfit, seed: number): Model {
  const root = new THREE.Group();
  // Figures alike (the same outfit, colour and hair) are instances of one mesh.
  const body = new THREE.Object3D();
  root.add(body);
  const geometry = () => figureParts(size, color, outfit, seed).mesh(materials.matte).geometry;
  const key = `figure:${outfit}:${new THREE.Color(color).getHexString()}:${seed % HAIR.length}:${size.join(",")}`;
  const h = size[1];
  const phase = (seed % 7) * 0.9;
  // A figure is never still (it bobs, sways, breathes): it stands on a soft
  // spot rather than casting into the shadow map.
  const spot = groundSpot(root, "round", size[0] * 1.5, size[0] * 1.3, -h / 2);
  return {
    root,
    instanced: [{ key, geometry, material: materials.matte, anchor: body, shadows: false }, spot],
    turns: outfit === "customer",
    tick(f) {
      const walking = f.speed > 0.05 || f.state === "walk";
      if (walking) {
        const s = f.t * 9 + phase;
        body.position.y = Math.abs(Math.sin(s)) * h * 0.05;
        body.rotation.z = Math.sin(s) * 0.08;
        body.rotation.x = 0.06;
      } else {
        const happy = f.trigger === "happy" ? bump(f.since, 0.8) : 0;
        const pick = f.trigger === "pick" ? bump(f.since, 0.5) : 0;
        const sell = f.trigger === "next" ? bump(f.since, 1) : 0;
        body.position.y = happy * h * 0.15 + Math.sin(f.t * 2 + phase) * h * 0.008;
        body.rotation.z = outfit === "manager" ? Math.sin(f.t * 1.5 + phase) * 0.04 : 0;
        body.rotation.x = pick * 0.25 + sell * 0.2;
        body.rotation.y = sell * 0.5;
        body.scale.set(1 + happy * 0.05, 1 + Math.sin(f.t * 2 + phase) * 0.01, 1);
      }
    },
  };
}

// The shopping bag a served customer carries; bags alike are instances of
// one mesh (they come with every sale).
export function bag(size: Size, color: THREE.ColorRepresentation): Model {
  const [w, h, d] = size;
  const root = new THREE.Group();
  const parts = new Parts()
    .add("round", color, { size: [w, h, d] })
    .add("torus", lighten(color, -0.3), { at: [0, h / 2 + 0.04, 0], size: [w * 0.5, h * 0.4, 0.3] })
    .add("box", PALETTE.strawberry, { at: [0, 0, d / 2 + 0.005], size: [w * 0.4, h * 0.3, 0.01] });
  const { look } = sharedPart(root, `bag:${lookKey(color, size)}`, parts, materials.matte, false);
  return { root, instanced: look };
}
