import * as THREE from "three";
import { PALETTE, Parts, bump, canvasTexture, lighten, lookKey, materials, shadowAtRest, sharedPart } from "./kit";
import type { Model, ModelFrame } from "./Model";
import type { Instanced } from "./Batches";

type Size = [number, number, number];

// The baking machine: a body on feet, a hopper on top, a press that pumps
// on "create", a chute to the belt and a level plate on the front.
export function machine(size: Size, color: THREE.ColorRepresentation): Model {
  const [w, h, d] = size;
  const body = new Parts()
    .add("round", color, { at: [0, -h * 0.05, 0], size: [w, h * 0.7, d] })
    .add("round", lighten(color, -0.25), { at: [0, -h * 0.44, 0], size: [w * 1.04, h * 0.12, d * 1.04] })
    .add("box", PALETTE.steelDark, { at: [0, h * 0.31, 0], size: [w * 0.5, h * 0.04, d * 0.5] })
    // hopper: a funnel on the top
    .add("cone", PALETTE.steel, { at: [-w * 0.22, h * 0.4, 0], size: [w * 0.42, h * 0.2, d * 0.5], rot: [Math.PI, 0, 0] })
    .add("cylinder", PALETTE.steelDark, { at: [-w * 0.22, h * 0.28, 0], size: [w * 0.12, h * 0.06, w * 0.12] })
    // window with the glow of the oven
    .add("round", PALETTE.lemon, { at: [0, -h * 0.02, d / 2], size: [w * 0.55, h * 0.3, 0.06] })
    .add("box", PALETTE.white, { at: [0, -h * 0.28, d / 2 + 0.01], size: [w * 0.7, h * 0.12, 0.03] })
    // chute out on the right
    .add("box", PALETTE.steel, { at: [w * 0.52, -h * 0.2, 0], size: [w * 0.14, h * 0.1, d * 0.45] })
    .add("sphere", PALETTE.mint, { at: [w * 0.4, -h * 0.02, d / 2 + 0.02], size: [0.14, 0.14, 0.1] });
  for (const x of [-0.4, 0.4]) for (const z of [-0.38, 0.38])
    body.add("cylinder", PALETTE.rubber, { at: [w * x, -h * 0.48, d * z], size: [0.16, h * 0.06, 0.16] });
  // Every line's machine is alike: bodies and presses are instances. The
  // body squashes as it bakes; its shadow is the body's at rest.
  const root = new THREE.Group();
  const squash = new THREE.Group();
  root.add(squash);
  const shell = sharedPart(squash, `machine:${lookKey(color, size)}`, body, materials.matte, false);
  const pressParts = new Parts()
    .add("cylinder", PALETTE.steel, { at: [0, h * 0.12, 0], size: [0.12, h * 0.28, 0.12] })
    .add("round", PALETTE.strawberry, { at: [0, 0, 0], size: [w * 0.3, h * 0.08, d * 0.32] });
  const { anchor: press, look: pressLook } = sharedPart(squash, `press:${lookKey(0, size)}`, pressParts, materials.metal, false);
  press.position.set(w * 0.2, h * 0.42, 0);
  return {
    root,
    instanced: [shell.look, shadowAtRest(root, shell.look), pressLook],
    tick(f: ModelFrame) {
      const pump = f.trigger === "create" ? bump(f.since, 0.5) : 0;
      press.position.y = h * 0.42 - pump * h * 0.22 + Math.sin(f.t * 3) * 0.01;
      squash.scale.set(1 + pump * 0.04, 1 - pump * 0.05, 1 + pump * 0.04);
    },
  };
}

const beltTexture = canvasTexture(64, (ctx, n) => {
  ctx.fillStyle = "#4b4452";
  ctx.fillRect(0, 0, n, n);
  ctx.fillStyle = "#5d5566";
  for (let y = 0; y < n; y += 16) ctx.fillRect(0, y, n, 8);
  ctx.fillStyle = "rgba(255,255,255,0.08)";
  ctx.fillRect(0, 0, n, 2);
});

// The conveyor: a belt whose surface scrolls with the product speed, rollers
// at its ends and along it, side rails and legs.
export function belt(size: Size): Model {
  const [w, h, d] = size;
  const frame = new Parts()
    .add("box", PALETTE.steel, { at: [-w / 2 - 0.04, h * 0.2, 0], size: [0.08, h * 0.5, d] })
    .add("box", PALETTE.steel, { at: [w / 2 + 0.04, h * 0.2, 0], size: [0.08, h * 0.5, d] })
    .add("box", PALETTE.teal, { at: [-w / 2 - 0.05, h * 0.47, 0], size: [0.1, 0.06, d] })
    .add("box", PALETTE.teal, { at: [w / 2 + 0.05, h * 0.47, 0], size: [0.1, 0.06, d] });
  const rollers = Math.max(2, Math.round(d / 0.9));
  for (let i = 0; i <= rollers; ++i) {
    const z = -d / 2 + (d * i) / rollers;
    frame.add("cylinder", PALETTE.steelDark, { at: [0, -h * 0.05, z], size: [h * 0.5, w * 1.02, h * 0.5], rot: [0, 0, Math.PI / 2] });
    if (i % 2 === 0) {
      frame.add("box", PALETTE.steelDark, { at: [-w / 2, -h * 0.55, z], size: [0.08, h * 1.2, 0.08] });
      frame.add("box", PALETTE.steelDark, { at: [w / 2, -h * 0.55, z], size: [0.08, h * 1.2, 0.08] });
    }
  }
  const root = new THREE.Group();
  // The frames of lines of one length are alike; the surface scrolls its own texture.
  const { look: frameLook } = sharedPart(root, `belt:${lookKey(0, size)}`, frame, materials.metal, false);
  const texture = beltTexture.clone();
  texture.repeat.set(1, Math.max(1, Math.round(d * 2)));
  const surface = new THREE.Mesh(
    new THREE.BoxGeometry(w * 0.96, h * 0.3, d),
    new THREE.MeshStandardMaterial({ map: texture, roughness: 0.9 }),
  );
  surface.userData.ownGeometry = surface.userData.ownMaterial = true;
  surface.position.y = h * 0.3;
  surface.receiveShadow = true;
  root.add(surface);
  return {
    root,
    instanced: frameLook,
    tick(f) {
      texture.offset.set(f.offset[0], f.offset[1] * 2);
    },
  };
}

// Where a product stands under the machine's chute.
export function platform(size: Size): Model {
  const [w, h, d] = size;
  const root = new THREE.Group();
  const parts = new Parts()
    .add("round", PALETTE.steel, { size: [w, Math.max(h, 0.08), d] })
    .add("box", PALETTE.lemon, { at: [0, h / 2 + 0.005, d * 0.42], size: [w * 0.9, 0.01, 0.06] })
    .add("box", PALETTE.lemon, { at: [0, h / 2 + 0.005, -d * 0.42], size: [w * 0.9, 0.01, 0.06] });
  const { look } = sharedPart(root, `platform:${lookKey(0, size)}`, parts, materials.metal, false);
  return {
    root,
    instanced: look,
    tick(f) {
      const tap = f.trigger === "tap" ? bump(f.since, 0.3) : 0;
      root.position.y = -tap * 0.05;
    },
  };
}

// The stepped line's cutter: a frame with a blade that drops on "cut".
export function cutter(size: Size, color: THREE.ColorRepresentation): Model {
  const [w, h, d] = size;
  const root = new THREE.Group();
  const frame = new Parts()
    .add("round", color, { at: [-w / 2 + 0.08, 0, 0], size: [0.16, h, d] })
    .add("round", color, { at: [w / 2 - 0.08, 0, 0], size: [0.16, h, d] })
    .add("round", lighten(color, -0.2), { at: [0, h / 2 - 0.08, 0], size: [w, 0.16, d] })
    .add("box", PALETTE.lemon, { at: [0, h / 2 - 0.08, d / 2 + 0.005], size: [w * 0.8, 0.05, 0.01] });
  const body = sharedPart(root, `cutter:${lookKey(color, size)}`, frame, materials.metal);
  const bladeParts = new Parts()
    .add("box", "#e8edf2", { size: [w * 0.75, 0.1, d * 0.5] })
    .add("box", PALETTE.steelDark, { at: [0, 0.12, 0], size: [0.06, 0.16, 0.06] });
  const { anchor: blade, look: bladeLook } = sharedPart(root, `blade:${lookKey(0, size)}`, bladeParts, materials.metal, false);
  blade.position.y = h * 0.2;
  return {
    root,
    instanced: [body.look, bladeLook],
    tick(f) {
      const cut = f.trigger === "cut" ? bump(f.since, 0.5) : 0;
      blade.position.y = h * 0.2 - cut * h * 0.55;
    },
  };
}

// The gripper: a column with a turning head; it swings its arm on "in".
export function gripper(size: Size, color: THREE.ColorRepresentation): Model {
  const [w, h] = size;
  const root = new THREE.Group();
  const parts = new Parts()
    .add("cylinder", PALETTE.steelDark, { at: [0, -h / 2 + 0.06, 0], size: [w * 2, 0.12, w * 2] })
    .add("cylinder", color, { at: [0, 0, 0], size: [w, h, w] })
    .add("sphere", lighten(color, -0.2), { at: [0, h / 2, 0], size: [w * 1.3, w * 1.3, w * 1.3] });
  // Thin, its shadow is not worth a draw call of its own.
  const { look } = sharedPart(root, `gripper:${lookKey(color, size)}`, parts, materials.glossy, false);
  return {
    root,
    instanced: look,
    tick(f) {
      const grip = f.trigger === "in" ? bump(f.since, 1) : 0;
      root.rotation.y = grip * 1.2;
    },
  };
}

export function arm(size: Size, color: THREE.ColorRepresentation): Model {
  const [w, h, d] = size;
  const root = new THREE.Group();
  const parts = new Parts()
    .add("round", color, { size: [w, h, d] })
    .add("box", PALETTE.steelDark, { at: [w / 2, -h * 0.8, d * 0.3], size: [0.05, h, 0.05] })
    .add("box", PALETTE.steelDark, { at: [w / 2, -h * 0.8, -d * 0.3], size: [0.05, h, 0.05] });
  const { look } = sharedPart(root, `arm:${lookKey(color, size)}`, parts, materials.glossy, false);
  return {
    root,
    instanced: look,
    tick(f) {
      const swing = f.trigger === "in" ? bump(f.since, 1) : 0;
      root.rotation.z = -swing * 0.5;
    },
  };
}

// A pallet whose pile of boxes grows with the storage's picture stage. Every
// line's pallet is alike, and so is each height of pile: they are drawn as
// instances, the pile of the stage shown at its anchor.
export function lineStorage(size: Size, color: THREE.ColorRepresentation): Model {
  const [w, h, d] = size;
  const root = new THREE.Group();
  const looks: Instanced[] = [];
  const anchored = (key: string, parts: Parts): THREE.Object3D => {
    const anchor = new THREE.Object3D();
    root.add(anchor);
    looks.push({ key: `${key}:${size.join(",")}`, geometry: () => parts.mesh(materials.matte, false).geometry, material: materials.matte, anchor, shadows: false });
    return anchor;
  };
  const pallet = new Parts();
  for (const z of [-0.4, 0, 0.4]) pallet.add("box", PALETTE.woodDark, { at: [0, -h / 2 + 0.06, d * z], size: [w, 0.12, 0.14] });
  for (let i = 0; i < 5; ++i) pallet.add("box", PALETTE.wood, { at: [-w / 2 + (w * (i + 0.5)) / 5, -h / 2 + 0.15, 0], size: [w / 5 - 0.04, 0.05, d] });
  pallet.add("box", color, { at: [0, -h / 2 + 0.2, -d / 2 + 0.04], size: [w, 0.04, 0.08] });
  anchored(`pallet:${new THREE.Color(color).getHexString()}`, pallet);
  const piles: THREE.Object3D[] = [];
  // Stage n shows n layers of boxes.
  for (let n = 1; n <= 4; ++n) {
    const boxes = new Parts();
    for (let layer = 0; layer < n; ++layer)
      for (let i = 0; i < 3; ++i)
        for (let j = 0; j < 2; ++j) {
          const bw = w / 3 - 0.06;
          const bd = d / 2 - 0.06;
          const bh = 0.22;
          const shade = (i + j + layer) % 2 === 0 ? PALETTE.cardboard : lighten(PALETTE.cardboard, -0.08);
          const y = -h / 2 + 0.28 + layer * (bh + 0.02);
          boxes.add("box", shade, { at: [-w / 3 + i * (w / 3), y, -d / 4 + j * (d / 2)], size: [bw, bh, bd] });
          boxes.add("box", PALETTE.strawberry, { at: [-w / 3 + i * (w / 3), y + bh / 2, -d / 4 + j * (d / 2)], size: [bw * 0.2, 0.012, bd] });
        }
    const anchor = anchored(`pile:${n}`, boxes);
    anchor.visible = false;
    piles.push(anchor);
  }
  return {
    root,
    instanced: looks,
    tick(f) {
      const stage = Math.max(0, Math.min(4, f.stage));
      piles.forEach((p, i) => (p.visible = i + 1 === stage));
    },
  };
}

// Products: cakes get a layer per stage, icing and a topping; the stepped
// line's bars come wrapped before the cutter and as cut pieces after it.
export function cake(size: Size, color: THREE.ColorRepresentation, stage: number): Model {
  const [w, h] = size;
  const parts = new Parts();
  const layers = stage + 1;
  const lh = (h * 0.8) / layers;
  for (let i = 0; i < layers; ++i) {
    const y = -h / 2 + lh * (i + 0.5);
    const r = w * (1 - i * 0.12);
    parts.add("cylinder", i % 2 === 0 ? PALETTE.vanilla : lighten(color, 0.2), { at: [0, y, 0], size: [r, lh * 0.9, r] });
    parts.add("torus", PALETTE.cream, { at: [0, y + lh * 0.45, 0], size: [r * 0.95, r * 0.95, lh * 0.6], rot: [Math.PI / 2, 0, 0] });
  }
  const top = -h / 2 + lh * layers;
  const rt = w * (1 - (layers - 1) * 0.12);
  parts.add("cylinder", color, { at: [0, top, 0], size: [rt * 1.02, h * 0.1, rt * 1.02] });
  if (stage >= 1) for (let k = 0; k < 6; ++k) {
    const a = (k / 6) * Math.PI * 2;
    parts.add("sphere", PALETTE.white, { at: [Math.cos(a) * rt * 0.38, top + h * 0.06, Math.sin(a) * rt * 0.38], size: [0.07, 0.07, 0.07] });
  }
  parts.add("sphere", stage >= 2 ? PALETTE.red : PALETTE.strawberry, { at: [0, top + h * 0.12, 0], size: [0.13, 0.13, 0.13] });
  return instance(`cake:${stage}:${new THREE.Color(color).getHexString()}:${size.join(",")}`, parts);
}

// A model drawn as an instance: its root holds only the anchor.
function instance(key: string, parts: Parts, material: THREE.Material = materials.glossy): Model {
  const root = new THREE.Group();
  const anchor = new THREE.Object3D();
  root.add(anchor);
  return { root, instanced: { key, geometry: () => parts.mesh(material, false).geometry, material, anchor, shadows: false } };
}

export function bar(size: Size, color: THREE.ColorRepresentation, cut: boolean): Model {
  const [w, h, d] = size;
  const parts = new Parts();
  if (!cut) {
    parts.add("round", color, { size: [w, h, d] });
    parts.add("box", PALETTE.white, { at: [0, 0, 0], size: [w * 0.3, h * 1.02, d * 1.02] });
    parts.add("box", color, { at: [-w / 2 - 0.03, 0, 0], size: [0.06, h * 0.5, d * 0.8] });
    parts.add("box", color, { at: [w / 2 + 0.03, 0, 0], size: [0.06, h * 0.5, d * 0.8] });
  } else {
    for (const x of [-0.25, 0.25]) {
      parts.add("round", color, { at: [w * x, 0, 0], size: [w * 0.45, h, d] });
      parts.add("box", PALETTE.cream, { at: [w * x, h / 2, 0], size: [w * 0.3, 0.02, d * 0.6] });
    }
  }
  return instance(`bar:${cut}:${new THREE.Color(color).getHexString()}:${size.join(",")}`, parts);
}

const hazard = canvasTexture(64, (ctx, n) => {
  ctx.fillStyle = "#3b3444";
  ctx.fillRect(0, 0, n, n);
  ctx.strokeStyle = "#f2c04c";
  ctx.lineWidth = 10;
  for (let k = -n; k < n * 2; k += 32) {
    ctx.beginPath();
    ctx.moveTo(k, 0);
    ctx.lineTo(k + n, n);
    ctx.stroke();
  }
});

// A line not yet bought: a fenced dark lot with warning stripes.
export function lockedLine(size: Size): Model {
  const [w, h, d] = size;
  const root = new THREE.Group();
  const texture = hazard.clone();
  texture.repeat.set(Math.max(1, w / 2), Math.max(1, d / 2));
  const slab = new THREE.Mesh(new THREE.BoxGeometry(w, h, d), new THREE.MeshStandardMaterial({ map: texture, roughness: 0.9 }));
  slab.userData.ownGeometry = slab.userData.ownMaterial = true;
  slab.receiveShadow = true;
  root.add(slab);
  const posts = new Parts();
  for (let i = 0; i <= 6; ++i) {
    const z = -d / 2 + (d * i) / 6;
    posts.add("cylinder", PALETTE.lemon, { at: [-w / 2, 0.4, z], size: [0.1, 0.7, 0.1] });
    posts.add("cylinder", PALETTE.lemon, { at: [w / 2, 0.4, z], size: [0.1, 0.7, 0.1] });
  }
  posts.add("box", PALETTE.red, { at: [-w / 2, 0.6, 0], size: [0.05, 0.08, d] });
  posts.add("box", PALETTE.red, { at: [w / 2, 0.6, 0], size: [0.05, 0.08, d] });
  root.add(posts.mesh(materials.matte, false));
  return { root };
}
