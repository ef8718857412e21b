import * as THREE from "three";
import { PALETTE, Parts, canvasTexture, cycle, groundSpot, lighten, lookKey, materials, sharedPart } from "./kit";
import type { Instanced } from "./Batches";
import type { Model } from "./Model";

type Size = [number, number, number];

// The truck: a cab at the front (+x, the way it drives out), a cargo bed,
// wheels that turn while it drives; its goods are an object of their own.
export function truck(size: Size, color: THREE.ColorRepresentation): Model {
  const [w, h, d] = size;
  const root = new THREE.Group();
  const wheelR = h * 0.2;
  const bed = -h / 2 + wheelR * 1.4;
  root.add(
    new Parts()
      .add("round", lighten(color, -0.2), { at: [0, bed, 0], size: [w, h * 0.12, d * 0.9] })
      .add("round", color, { at: [w * 0.32, bed + h * 0.3, 0], size: [w * 0.36, h * 0.55, d * 0.88] })
      .add("round", PALETTE.glass, { at: [w * 0.5, bed + h * 0.38, 0], size: [0.04, h * 0.26, d * 0.7] })
      .add("round", PALETTE.glass, { at: [w * 0.32, bed + h * 0.38, d * 0.445], size: [w * 0.22, h * 0.22, 0.02] })
      .add("box", PALETTE.lemon, { at: [w * 0.505, bed + h * 0.06, d * 0.32], size: [0.03, 0.08, 0.12] })
      .add("box", PALETTE.lemon, { at: [w * 0.505, bed + h * 0.06, -d * 0.32], size: [0.03, 0.08, 0.12] })
      .add("box", lighten(color, 0.3), { at: [-w * 0.15, bed + h * 0.1, d * 0.45], size: [w * 0.6, h * 0.1, 0.03] })
      .add("box", lighten(color, 0.3), { at: [-w * 0.15, bed + h * 0.1, -d * 0.45], size: [w * 0.6, h * 0.1, 0.03] })
      .add("box", lighten(color, 0.3), { at: [-w * 0.47, bed + h * 0.1, 0], size: [0.03, h * 0.1, d * 0.9] })
      .mesh(materials.glossy, false),
  );
  // It drives and bobs: a soft spot on the road under it, not a shadow in the map.
  const looks: Instanced[] = [groundSpot(root, "box", w * 1.05, d * 1.05, -h / 2)];
  // A pair of wheels on each axle, turning about it together; every truck's
  // wheels are alike, drawn as instances.
  const axles: THREE.Object3D[] = [];
  for (const x of [-0.3, 0.32]) {
    const pair = new Parts();
    for (const z of [-0.45, 0.45]) {
      const side = z < 0 ? -1 : 1;
      pair
        .add("cylinder", PALETTE.rubber, { at: [0, 0, d * z], size: [wheelR * 2, 0.14, wheelR * 2], rot: [Math.PI / 2, 0, 0] })
        .add("cylinder", PALETTE.steel, { at: [0, 0, d * z + side * 0.075], size: [wheelR, 0.02, wheelR], rot: [Math.PI / 2, 0, 0] })
        .add("box", PALETTE.steelDark, { at: [0, 0, d * z + side * 0.085], size: [wheelR * 1.2, wheelR * 0.25, 0.01] });
    }
    const { anchor: axle, look } = sharedPart(root, `axle:${lookKey(0, [wheelR, d])}`, pair, materials.matte, false);
    axle.position.set(w * x, -h / 2 + wheelR, 0);
    axles.push(axle);
    looks.push(look);
  }
  let turn = 0;
  return {
    root,
    instanced: looks,
    tick(f) {
      turn += (f.speed * f.dt) / wheelR;
      for (const axle of axles) axle.rotation.z = -turn;
      root.position.y = f.speed > 0.05 ? Math.abs(Math.sin(f.t * 14)) * 0.02 : 0;
    },
  };
}

// The truck's load: a stack of cake boxes under a strap.
export function goods(size: Size): Model {
  const [w, h, d] = size;
  const p = new Parts();
  for (let i = 0; i < 2; ++i)
    for (let j = 0; j < 2; ++j)
      p.add("box", (i + j) % 2 ? PALETTE.cardboard : lighten(PALETTE.cardboard, 0.1), {
        at: [-w / 4 + (i * w) / 2, 0, -d / 4 + (j * d) / 2],
        size: [w / 2 - 0.04, h, d / 2 - 0.04],
      });
  p.add("box", PALETTE.strawberry, { at: [0, h / 2, 0], size: [w, 0.02, 0.08] });
  const root = new THREE.Group();
  root.add(p.mesh(materials.matte, false));
  return { root };
}

const roofTexture = canvasTexture(64, (ctx, n) => {
  ctx.fillStyle = PALETTE.strawberry;
  ctx.fillRect(0, 0, n, n);
  ctx.fillStyle = PALETTE.cream;
  ctx.fillRect(0, 0, n / 2, n);
});

// The main storage: a warehouse with an awning, an open front and shelves
// whose stock fills with its picture stage.
export function mainStorage(size: Size, color: THREE.ColorRepresentation): Model {
  const [w, h, d] = size;
  const root = new THREE.Group();
  const shell = new Parts()
    .add("box", PALETTE.brick, { at: [0, 0, -d / 2 + 0.06], size: [w, h, 0.12] })
    .add("box", PALETTE.brick, { at: [-w / 2 + 0.06, 0, 0], size: [0.12, h, d] })
    .add("box", PALETTE.brick, { at: [w / 2 - 0.06, 0, 0], size: [0.12, h, d] })
    .add("box", lighten(color, 0.1), { at: [0, -h / 2 + 0.04, 0], size: [w, 0.08, d] })
    .add("box", lighten(color, -0.1), { at: [0, h / 2 + 0.05, 0], size: [w * 1.04, 0.1, d * 1.04] });
  // three shelves across the back
  for (let k = 0; k < 3; ++k) shell.add("box", PALETTE.wood, { at: [0, -h / 2 + 0.35 + k * (h * 0.28), -d * 0.2], size: [w * 0.86, 0.05, d * 0.45] });
  for (const x of [-0.44, 0, 0.44]) shell.add("box", PALETTE.woodDark, { at: [w * x, 0, -d * 0.2], size: [0.06, h * 0.9, d * 0.45] });
  root.add(shell.mesh());
  const awningTexture = roofTexture.clone();
  awningTexture.repeat.set(Math.round(w * 2), 1);
  const awning = new THREE.Mesh(
    new THREE.BoxGeometry(w * 1.06, 0.06, d * 0.35),
    new THREE.MeshStandardMaterial({ map: awningTexture, roughness: 0.8 }),
  );
  awning.userData.ownGeometry = awning.userData.ownMaterial = true;
  awning.position.set(0, h / 2 - 0.05, d / 2 + d * 0.12);
  awning.rotation.x = 0.35;
  awning.castShadow = true;
  root.add(awning);
  // Stock by stage: each stage adds boxes along the shelves.
  const stock: THREE.Mesh[] = [];
  const colors = [PALETTE.pink, PALETTE.lemon, PALETTE.mint, PALETTE.sky, PALETTE.cardboard];
  for (let stage = 1; stage <= 5; ++stage) {
    const p = new Parts();
    const count = stage * 5;
    for (let i = 0; i < count; ++i) {
      const shelf = i % 3;
      const slot = Math.floor(i / 3);
      const x = -w * 0.4 + ((slot + 0.5) * (w * 0.8)) / 9;
      p.add("round", colors[(i * 7) % colors.length], {
        at: [x, -h / 2 + 0.35 + shelf * (h * 0.28) + 0.13, -d * 0.2],
        size: [w * 0.075, 0.22, d * 0.3],
      });
    }
    const mesh = p.mesh(materials.matte, false);
    mesh.visible = false;
    stock.push(mesh);
    root.add(mesh);
  }
  return {
    root,
    tick(f) {
      const stage = Math.max(0, Math.min(5, f.stage));
      stock.forEach((m, i) => (m.visible = i + 1 === stage));
    },
  };
}

const roadTexture = canvasTexture(128, (ctx, n) => {
  ctx.fillStyle = "#8d8794";
  ctx.fillRect(0, 0, n, n);
  ctx.fillStyle = "rgba(0,0,0,0.06)";
  for (let i = 0; i < 60; ++i) ctx.fillRect((i * 37) % n, (i * 53) % n, 3, 3);
  ctx.fillStyle = "#fff6dd";
  ctx.fillRect(0, n / 2 - 3, n * 0.55, 6);
  ctx.fillStyle = "#c9c2cf";
  ctx.fillRect(0, 0, n, 6);
  ctx.fillRect(0, n - 6, n, 6);
});

export function road(size: Size): Model {
  const [w, , d] = size;
  const texture = roadTexture.clone();
  texture.repeat.set(Math.max(1, Math.round(w / 2)), 1);
  const mesh = new THREE.Mesh(new THREE.PlaneGeometry(w, d).rotateX(-Math.PI / 2), new THREE.MeshStandardMaterial({ map: texture, roughness: 0.95 }));
  mesh.userData.ownGeometry = mesh.userData.ownMaterial = true;
  mesh.receiveShadow = true;
  mesh.position.y = 0.01;
  const root = new THREE.Group();
  root.add(mesh);
  return { root };
}

// A checkout: a counter with a till, a card reader and a cake on display.
export function counter(size: Size, color: THREE.ColorRepresentation): Model {
  const [w, h, d] = size;
  const root = new THREE.Group();
  root.add(
    new Parts()
      .add("round", color, { at: [0, -h * 0.05, 0], size: [w, h * 0.9, d] })
      .add("round", PALETTE.cream, { at: [0, h * 0.43, 0], size: [w * 1.08, h * 0.1, d * 1.04] })
      .add("box", lighten(color, 0.25), { at: [w / 2 + 0.005, -h * 0.05, 0], size: [0.01, h * 0.5, d * 0.8] })
      // till
      .add("round", PALETTE.steelDark, { at: [0, h * 0.58, d * 0.25], size: [w * 0.45, h * 0.2, d * 0.22] })
      .add("round", PALETTE.ink, { at: [-w * 0.05, h * 0.78, d * 0.25], size: [w * 0.08, h * 0.25, d * 0.18], rot: [0, 0, 0.3] })
      .add("box", PALETTE.mint, { at: [-w * 0.1, h * 0.85, d * 0.25], size: [0.01, h * 0.12, d * 0.14], rot: [0, 0, 0.3] })
      // a cake under a glass bell
      .add("cylinder", PALETTE.vanilla, { at: [0, h * 0.56, -d * 0.25], size: [w * 0.35, h * 0.16, w * 0.35] })
      .add("cylinder", PALETTE.strawberry, { at: [0, h * 0.65, -d * 0.25], size: [w * 0.36, h * 0.04, w * 0.36] })
      .add("sphere", PALETTE.red, { at: [0, h * 0.7, -d * 0.25], size: [0.08, 0.08, 0.08] })
      .mesh(materials.glossy),
  );
  return { root };
}

const tiles = canvasTexture(64, (ctx, n) => {
  ctx.fillStyle = "#fde9c9";
  ctx.fillRect(0, 0, n, n);
  ctx.fillStyle = "#f6d6a8";
  ctx.fillRect(0, 0, n / 2, n / 2);
  ctx.fillRect(n / 2, n / 2, n / 2, n / 2);
  ctx.strokeStyle = "rgba(160,110,70,0.18)";
  ctx.lineWidth = 2;
  ctx.strokeRect(0, 0, n, n);
});

// The shop's floor of an expansion: chequered tiles.
export function floor(size: Size, color: THREE.ColorRepresentation, raised: boolean): Model {
  const [w, h, d] = size;
  const texture = tiles.clone();
  texture.repeat.set(Math.max(1, Math.round(w / 1.2)), Math.max(1, Math.round(d / 1.2)));
  const mat = new THREE.MeshStandardMaterial({ map: texture, color: lighten(color, 0.55), roughness: 0.6 });
  const geometry = raised ? new THREE.BoxGeometry(w, Math.max(h, 0.02), d) : new THREE.PlaneGeometry(w, d).rotateX(-Math.PI / 2);
  const mesh = new THREE.Mesh(geometry, mat);
  mesh.userData.ownGeometry = mesh.userData.ownMaterial = true;
  mesh.receiveShadow = true;
  const root = new THREE.Group();
  root.add(mesh);
  return { root };
}

const wallpaper = canvasTexture(64, (ctx, n) => {
  ctx.fillStyle = "#fff1f4";
  ctx.fillRect(0, 0, n, n);
  ctx.fillStyle = "#f9cfda";
  for (let x = 0; x < n; x += 16) ctx.fillRect(x, 0, 8, n);
});

// The shop's outer wall: striped wallpaper over a wooden skirting.
export function wall(size: Size): Model {
  const [w, h, d] = size;
  const texture = wallpaper.clone();
  texture.repeat.set(Math.max(1, Math.round(d / 1.5)), 1);
  const mat = new THREE.MeshStandardMaterial({ map: texture, roughness: 0.85 });
  const mesh = new THREE.Mesh(new THREE.BoxGeometry(Math.max(w, 0.12), h, d), mat);
  mesh.userData.ownGeometry = mesh.userData.ownMaterial = true;
  mesh.castShadow = mesh.receiveShadow = true;
  const root = new THREE.Group();
  root.add(mesh);
  root.add(
    new Parts()
      .add("box", PALETTE.woodDark, { at: [0, -h / 2 + 0.15, 0], size: [Math.max(w, 0.12) + 0.04, 0.3, d] })
      .add("box", PALETTE.strawberry, { at: [0, h / 2 - 0.06, 0], size: [Math.max(w, 0.12) + 0.04, 0.12, d] })
      .mesh(materials.matte, false),
  );
  return { root };
}

// Decorations the player buys: a showcase of cakes, and the covered crate
// that stands where one is not yet bought.
export function showcase(size: Size, color: THREE.ColorRepresentation): Model {
  const [w, h, d] = size;
  const p = new Parts()
    .add("round", color, { at: [0, -h * 0.35, 0], size: [w, h * 0.3, d] })
    .add("round", lighten(color, -0.25), { at: [0, h * 0.47, 0], size: [w, h * 0.06, d] })
    .add("box", PALETTE.glass, { at: [0, h * 0.1, d / 2 - 0.02], size: [w * 0.92, h * 0.68, 0.02] });
  for (let k = 0; k < 2; ++k) {
    const y = -h * 0.14 + k * h * 0.3;
    p.add("box", PALETTE.white, { at: [0, y, 0], size: [w * 0.9, 0.03, d * 0.9] });
    for (const x of [-0.28, 0, 0.28]) {
      p.add("cylinder", k ? PALETTE.pink : PALETTE.vanilla, { at: [w * x, y + 0.1, 0], size: [w * 0.22, 0.16, w * 0.22] });
      p.add("sphere", PALETTE.red, { at: [w * x, y + 0.2, 0], size: [0.06, 0.06, 0.06] });
    }
  }
  const root = new THREE.Group();
  root.add(p.mesh(materials.glossy));
  return { root };
}

export function crate(size: Size, color: THREE.ColorRepresentation): Model {
  const [w, h, d] = size;
  const root = new THREE.Group();
  root.add(
    new Parts()
      .add("round", lighten(color, -0.1), { size: [w, h, d] })
      .add("box", PALETTE.wood, { at: [0, 0, d / 2 + 0.01], size: [w, 0.06, 0.02] })
      .add("box", PALETTE.wood, { at: [0, h / 2 + 0.01, 0], size: [0.06, 0.02, d] })
      .mesh(),
  );
  return { root };
}

// A garland: a sagging string with bulbs that blink in turn.
export function garland(size: Size, color: THREE.ColorRepresentation, straight: boolean): Model {
  const length = Math.max(size[0], size[2]);
  const along = size[0] >= size[2] ? "x" : "z";
  const count = Math.max(6, Math.round(length / 0.8));
  const root = new THREE.Group();
  const wire = new Parts();
  const sag = straight ? 0.05 : 0.35;
  const points: THREE.Vector3[] = [];
  for (let i = 0; i < count; ++i) {
    const u = (i + 0.5) / count;
    const pos = -length / 2 + u * length;
    const y = -Math.sin(((u * count) % 1) * Math.PI) * sag;
    points.push(along === "x" ? new THREE.Vector3(pos, y, 0) : new THREE.Vector3(0, y, pos));
  }
  for (let i = 0; i < count; ++i) {
    const seg = length / count;
    const at = -length / 2 + (i + 0.5) * seg;
    wire.add("box", PALETTE.cocoa, { at: along === "x" ? [at, -sag * 0.6, 0] : [0, -sag * 0.6, at], size: along === "x" ? [seg, 0.018, 0.018] : [0.018, 0.018, seg] });
  }
  root.add(wire.mesh(materials.matte, false));
  const bulbColors = [new THREE.Color(color), new THREE.Color(PALETTE.red), new THREE.Color(PALETTE.mint), new THREE.Color(PALETTE.lemon)];
  const bulbs = new THREE.InstancedMesh(new THREE.SphereGeometry(0.11, 10, 8), new THREE.MeshBasicMaterial({ color: "#ffffff" }), count);
  bulbs.userData.ownGeometry = bulbs.userData.ownMaterial = true;
  const mtx = new THREE.Matrix4();
  points.forEach((pt, i) => {
    bulbs.setMatrixAt(i, mtx.makeTranslation(pt.x, pt.y - sag * 0.6, pt.z));
    bulbs.setColorAt(i, bulbColors[i % bulbColors.length]);
  });
  root.add(bulbs);
  const lit = new THREE.Color();
  const white = new THREE.Color("#ffffff");
  let shown = -1;
  return {
    root,
    tick(f) {
      // The lights change four times a cycle, not every frame.
      const step = Math.floor(cycle(f.t, 1.6) * 4);
      if (step === shown) return;
      shown = step;
      for (let i = 0; i < count; ++i) {
        lit.copy(bulbColors[i % bulbColors.length]);
        if ((i + step) % 4 === 0) lit.lerp(white, 0.6);
        else if ((i + step) % 4 === 2) lit.multiplyScalar(0.55);
        bulbs.setColorAt(i, lit);
      }
      bulbs.instanceColor!.needsUpdate = true;
    },
  };
}
