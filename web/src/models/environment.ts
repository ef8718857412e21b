import * as THREE from "three";
import { PALETTE, Parts, canvasTexture } from "./kit";

const grass = canvasTexture(128, (ctx, n) => {
  ctx.fillStyle = PALETTE.grass;
  ctx.fillRect(0, 0, n, n);
  let seed = 11;
  const rand = () => ((seed = (seed * 16807) % 2147483647) / 2147483647);
  for (let i = 0; i < 260; ++i) {
    ctx.fillStyle = i % 3 ? "rgba(90,160,80,0.2)" : "rgba(255,255,220,0.16)";
    ctx.beginPath();
    ctx.ellipse(rand() * n, rand() * n, 1.5 + rand() * 2, 3 + rand() * 3, rand() * 3, 0, Math.PI * 2);
    ctx.fill();
  }
});

export function skyTexture(): THREE.CanvasTexture {
  const canvas = document.createElement("canvas");
  canvas.width = 4;
  canvas.height = 256;
  const ctx = canvas.getContext("2d")!;
  const g = ctx.createLinearGradient(0, 0, 0, 256);
  g.addColorStop(0, "#8fd0f2");
  g.addColorStop(0.55, "#d8f0fa");
  g.addColorStop(1, "#fff1dc");
  ctx.fillStyle = g;
  ctx.fillRect(0, 0, 4, 256);
  const t = new THREE.CanvasTexture(canvas);
  t.colorSpace = THREE.SRGBColorSpace;
  return t;
}

// The land the game stands on and what frames it: a lawn to the horizon,
// rounded trees and bushes, sweets-coloured hills behind; all of it one or
// two draw calls, laid out around the world's bounds once they are known.
export class Surroundings {
  readonly root = new THREE.Group();
  private decor: THREE.Mesh | undefined;
  private fitted = "";
  private decorMaterial: THREE.Material | undefined;

  constructor() {
    const texture = grass.clone();
    texture.repeat.set(60, 60);
    const ground = new THREE.Mesh(
      new THREE.PlaneGeometry(400, 400).rotateX(-Math.PI / 2),
      new THREE.MeshStandardMaterial({ map: texture, roughness: 1 }),
    );
    ground.receiveShadow = true;
    this.root.add(ground);
  }

  // Trees around the box the world's objects take (in the drawn frame).
  fit(bounds: THREE.Box3, floor: number): void {
    if (bounds.isEmpty()) return;
    this.root.position.y = floor - 0.03;
    const key = [bounds.min.x, bounds.min.z, bounds.max.x, bounds.max.z, floor].map((v) => Math.round(v)).join(",");
    if (key === this.fitted) return;
    this.fitted = key;
    if (this.decor) {
      this.root.remove(this.decor);
      this.decor.geometry.dispose();
    }
    const p = new Parts();
    const margin = 5;
    const min = bounds.min.clone().subScalar(margin);
    const max = bounds.max.clone().addScalar(margin);
    min.y = max.y = 0;
    let seed = 7;
    const rand = () => ((seed = (seed * 16807) % 2147483647) / 2147483647);
    const tree = (x: number, z: number, s: number) => {
      p.add("cylinder", "#9c6535", { at: [x, s * 0.5, z], size: [0.25 * s, s, 0.25 * s] });
      const leaf = rand() < 0.5 ? "#7fbf6e" : rand() < 0.5 ? "#9bd37c" : "#f4b6c2";
      p.add("sphere", leaf, { at: [x, s * 1.25, z], size: [s * 1.2, s * 1.1, s * 1.2] });
      p.add("sphere", leaf, { at: [x + s * 0.3, s * 1.05, z + s * 0.2], size: [s * 0.8, s * 0.7, s * 0.8] });
    };
    const bush = (x: number, z: number, s: number) => {
      p.add("sphere", rand() < 0.5 ? "#8ccb75" : "#a7dc8d", { at: [x, s * 0.3, z], size: [s, s * 0.7, s] });
    };
    // A row along the far side, sparser ones on the left and right.
    for (let x = min.x; x <= max.x; x += 2.2 + rand() * 1.5) tree(x, min.z - rand() * 2, 1.3 + rand() * 0.8);
    for (let z = min.z; z <= max.z; z += 2.5 + rand() * 2) {
      tree(min.x - rand() * 3, z, 1.1 + rand() * 0.7);
      tree(max.x + rand() * 3, z, 1.1 + rand() * 0.7);
    }
    for (let x = min.x; x <= max.x; x += 3 + rand() * 3) bush(x, min.z + 1 + rand(), 0.8 + rand() * 0.5);
    // Hills far behind
    for (let x = min.x - 20; x <= max.x + 20; x += 14) {
      const s = 14 + rand() * 10;
      p.add("sphere", rand() < 0.5 ? "#b8e3a0" : "#f8d9c4", { at: [x, -s * 0.2, min.z - 26 - rand() * 10], size: [s * 2, s, s] });
    }
    this.decor = p.mesh();
    // Shadows fall short of it; a material of its own, since one that is
    // shared by things that take shadows and things that do not has its
    // shader program picked again at every change from one to the other.
    this.decor.receiveShadow = false;
    this.decorMaterial ??= (this.decor.material as THREE.Material).clone();
    this.decor.material = this.decorMaterial;
    this.root.add(this.decor);
  }
}
