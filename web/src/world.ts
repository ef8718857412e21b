import * as THREE from "three";
import type { ComponentState, Vec3 } from "./protocol";
import type { Changes, SceneModel } from "./sceneModel";
import { css, parseColor, spriteColor, tint } from "./palette";
import { cssColor } from "./richText";
import { spriteTexture } from "./sprites";
import { dotTexture, pictureTexture, stripeTexture, textTexture } from "./textTexture";

const DEG = Math.PI / 180;
const LABEL_HEIGHT = 0.45;
// World units per unit of font size, for texts that sit in the world.
const WORLD_FONT = 0.02;
const MAX_PARTICLES = 600;

// The game's world is left-handed (y up, z forward, like the engine's
// cameras); three.js is right-handed. Mirroring z maps one onto the other:
// positions flip z, rotations about x and y change sign.
function toThree(v: Vec3): THREE.Vector3 {
  return new THREE.Vector3(v[0], v[1], -v[2]);
}
function eulerOf(r: Vec3): THREE.Euler {
  return new THREE.Euler(-r[0] * DEG, -r[1] * DEG, r[2] * DEG, "YXZ");
}

function field<T>(c: ComponentState | undefined, name: string, fallback: T): T {
  const v = c?.fields[name];
  return v === undefined || v === null ? fallback : (v as T);
}

interface Visual {
  group: THREE.Group;
  body?: THREE.Mesh | THREE.Sprite;
  label?: THREE.Sprite | THREE.Mesh;
  signature: string;
  baseScale: THREE.Vector3;
  stripes?: THREE.Texture;
}

// Where a label's letters lie in its picture: the share of each side that is
// margin.
function inkOf(text: string, image: { pad: number; pixelWidth: number; pixelHeight: number; lines: number }) {
  return { text, lines: image.lines, x: image.pad / image.pixelWidth, y: image.pad / image.pixelHeight };
}

// A Text or Image that sits in the world (no ScreenPlacement): a sprite
// facing the camera.
interface Widget {
  sprite: THREE.Sprite;
  signature: string;
}

export interface Pick {
  id: number;
  // A control in the world is pressed; anything else is tapped.
  press: boolean;
}

interface Particle {
  sprite: THREE.Sprite;
  velocity: THREE.Vector3;
  age: number;
  life: number;
}

const shapes = {
  box: new THREE.BoxGeometry(1, 1, 1),
  sphere: new THREE.SphereGeometry(0.5, 24, 16),
  cylinder: new THREE.CylinderGeometry(0.5, 0.5, 1, 24),
  plane: new THREE.PlaneGeometry(1, 1).rotateX(-Math.PI / 2),
};

// The 3D scene: every object with a View drawn as its shape, colour and
// label; the camera of the scene's Camera; taps found by casting a ray into
// the objects that can be tapped (those with a Collider).
export class World {
  readonly renderer: THREE.WebGLRenderer;
  readonly camera = new THREE.PerspectiveCamera(60, 9 / 16, 0.3, 2000);
  private readonly scene = new THREE.Scene();
  private readonly visuals = new Map<number, Visual>();
  private readonly proxies = new Map<number, THREE.Mesh>();
  private readonly widgets = new Map<number, Widget>();
  private readonly proxyMaterial = new THREE.MeshBasicMaterial({ visible: false });
  private readonly pulses = new Map<number, { start: number; duration: number }>();
  private readonly emitters = new Map<number, number>(); // id → particles owed
  private readonly particles: Particle[] = [];
  private readonly raycaster = new THREE.Raycaster();
  private cameraId: number | undefined;

  constructor(
    canvas: HTMLCanvasElement,
    private readonly model: SceneModel,
  ) {
    this.renderer = new THREE.WebGLRenderer({ canvas, antialias: true });
    this.renderer.setPixelRatio(Math.min(window.devicePixelRatio, 2));
    this.renderer.outputColorSpace = THREE.SRGBColorSpace;
    this.scene.background = new THREE.Color("#f4ede4");
    this.scene.add(new THREE.HemisphereLight("#ffffff", "#b9a89a", 1.6));
    const sun = new THREE.DirectionalLight("#ffffff", 1.4);
    sun.position.set(4, 10, 6);
    this.scene.add(sun);
  }

  resize(width: number, height: number): void {
    this.renderer.setSize(width, height, false);
    this.camera.aspect = width / height;
    this.camera.updateProjectionMatrix();
  }

  clear(): void {
    for (const id of [...this.visuals.keys()]) this.dropVisual(id);
    for (const id of [...this.proxies.keys()]) this.dropProxy(id);
    for (const id of [...this.widgets.keys()]) this.dropWidget(id);
    for (const p of this.particles) this.dropParticle(p);
    this.particles.length = 0;
    this.pulses.clear();
    this.emitters.clear();
    this.cameraId = undefined;
  }

  update(changes: Changes): void {
    for (const id of changes.removed) {
      this.dropVisual(id);
      this.dropProxy(id);
      this.dropWidget(id);
      this.emitters.delete(id);
      this.pulses.delete(id);
    }
    for (const id of changes.touched) {
      this.updateVisual(id);
      this.updateProxy(id);
      this.updateWidget(id);
      this.updateEmitter(id);
    }
    if (changes.structure || this.cameraId === undefined || !this.model.get(this.cameraId)) this.findCamera();
    if (this.cameraId !== undefined && (changes.touched.has(this.cameraId) || changes.structure)) this.placeCamera();
  }

  pulse(id: number): void {
    const animator = this.model.component(id, "Animator");
    const speed = Math.max(0.1, field(animator, "speed", 1));
    this.pulses.set(id, { start: performance.now(), duration: 350 / speed });
  }

  burst(id: number, count: number): void {
    const system = this.model.component(id, "ParticleSystem");
    const rate = field(system, "emissionRate", 10);
    const n = Math.min(40, Math.max(8, Math.round(rate))) * Math.min(count, 3);
    for (let i = 0; i < n; ++i) this.emit(id);
  }

  render(dt: number): void {
    this.animatePulses();
    this.animateParticles(dt);
    this.renderer.render(this.scene, this.camera);
  }

  // What a tap at a window point lands on: the nearest thing drawn or
  // tappable there, given to the nearest of it and its parents that takes
  // taps (a Collider) or presses (a Button: a control in the world).
  pick(clientX: number, clientY: number, rect: DOMRect): Pick | undefined {
    const ndc = new THREE.Vector2(
      ((clientX - rect.left) / rect.width) * 2 - 1,
      -((clientY - rect.top) / rect.height) * 2 + 1,
    );
    this.raycaster.setFromCamera(ndc, this.camera);
    const targets: THREE.Object3D[] = [];
    for (const v of this.visuals.values()) if (v.group.visible && v.body) targets.push(v.body);
    for (const p of this.proxies.values()) if (p.visible) targets.push(p);
    for (const w of this.widgets.values()) if (w.sprite.visible) targets.push(w.sprite);
    for (const hit of this.raycaster.intersectObjects(targets, false)) {
      for (let id: number | null = hit.object.userData.id as number; id !== null; ) {
        const node = this.model.get(id);
        if (!node) break;
        if (this.model.activeInHierarchy(id)) {
          if (this.model.component(id, "Button")?.enabled) return { id, press: true };
          if (this.model.component(id, "Collider")?.enabled) return { id, press: false };
        }
        id = node.state.parent;
      }
    }
    return undefined;
  }

  // Where an object's centre shows, in window coordinates (for tests and
  // hints), or undefined when it is behind the camera.
  screenPoint(id: number, rect: DOMRect): { x: number; y: number } | undefined {
    if (!this.model.get(id)) return undefined;
    const p = toThree(this.model.worldPosition(id)).project(this.camera);
    if (p.z > 1 || p.z < -1) return undefined;
    return { x: rect.left + ((p.x + 1) / 2) * rect.width, y: rect.top + ((1 - p.y) / 2) * rect.height };
  }

  // The texts drawn in the world as the player sees them: each label's ink
  // (its picture less the margin around the letters) in window coordinates,
  // for the ones at least partly on screen. For tests: labels that cover
  // each other cannot be read.
  labelBoxes(rect: DOMRect): { id: number; text: string; lines: number; box: { left: number; top: number; right: number; bottom: number } }[] {
    this.camera.updateMatrixWorld();
    const right = new THREE.Vector3().setFromMatrixColumn(this.camera.matrixWorld, 0);
    const up = new THREE.Vector3().setFromMatrixColumn(this.camera.matrixWorld, 1);
    const out: ReturnType<World["labelBoxes"]> = [];
    const shownInWorld = (o: THREE.Object3D) => {
      for (let x: THREE.Object3D | null = o; x; x = x.parent) if (!x.visible) return false;
      return true;
    };
    const add = (id: number, o: THREE.Object3D | undefined) => {
      const ink = o?.userData.ink as { text: string; lines: number; x: number; y: number } | undefined;
      if (!o || !ink || !shownInWorld(o)) return;
      o.updateWorldMatrix(true, false);
      const corners: THREE.Vector3[] = [];
      const inset = (u: number, v: number) => [(u < 0 ? -1 : 1) * (0.5 - ink.x), (v < 0 ? -1 : 1) * (0.5 - ink.y)];
      for (const [u, v] of [[-1, -1], [-1, 1], [1, -1], [1, 1]]) {
        const [a, b] = inset(u, v);
        if (o instanceof THREE.Sprite) {
          const centre = new THREE.Vector3().setFromMatrixPosition(o.matrixWorld);
          const scale = new THREE.Vector3().setFromMatrixScale(o.matrixWorld);
          corners.push(centre.addScaledVector(right, a * scale.x).addScaledVector(up, b * scale.y));
        } else {
          // A label painted on a face: its plane's own size.
          const geometry = (o as THREE.Mesh).geometry;
          if (!geometry.boundingBox) geometry.computeBoundingBox();
          const size = geometry.boundingBox!.getSize(new THREE.Vector3());
          corners.push(new THREE.Vector3(a * size.x, b * size.y, 0).applyMatrix4(o.matrixWorld));
        }
      }
      const box = { left: Infinity, top: Infinity, right: -Infinity, bottom: -Infinity };
      for (const c of corners) {
        const p = c.project(this.camera);
        if (p.z > 1 || p.z < -1) return;
        const x = rect.left + ((p.x + 1) / 2) * rect.width;
        const y = rect.top + ((1 - p.y) / 2) * rect.height;
        box.left = Math.min(box.left, x);
        box.right = Math.max(box.right, x);
        box.top = Math.min(box.top, y);
        box.bottom = Math.max(box.bottom, y);
      }
      if (box.right < rect.left || box.left > rect.right || box.bottom < rect.top || box.top > rect.bottom) return;
      out.push({ id, text: ink.text, lines: ink.lines, box });
    };
    for (const [id, v] of this.visuals) {
      add(id, v.label);
      if (v.body instanceof THREE.Sprite) add(id, v.body);
    }
    for (const [id, w] of this.widgets) add(id, w.sprite);
    return out;
  }

  private findCamera(): void {
    let best: number | undefined;
    for (const id of this.model.treeOrder()) {
      const c = this.model.component(id, "Camera");
      if (!c || !c.enabled || !this.model.activeInHierarchy(id)) continue;
      if (best === undefined || (field(c, "isMain", false) && !field(this.model.component(best, "Camera"), "isMain", false)))
        best = id;
    }
    this.cameraId = best;
  }

  private placeCamera(): void {
    if (this.cameraId === undefined) return;
    const c = this.model.component(this.cameraId, "Camera");
    this.camera.position.copy(toThree(this.model.worldPosition(this.cameraId)));
    this.camera.rotation.copy(eulerOf(this.model.get(this.cameraId)!.state.rotation));
    this.camera.fov = field(c, "fieldOfView", 60);
    this.camera.near = Math.max(0.01, field(c, "nearClip", 0.3));
    this.camera.updateProjectionMatrix();
  }

  private updateVisual(id: number): void {
    const node = this.model.get(id);
    const view = this.model.component(id, "View");
    if (!node || !view) {
      this.dropVisual(id);
      return;
    }
    const material = this.model.component(id, "MaterialView");
    const signature = JSON.stringify([view.fields, material?.fields.texture ?? null]);
    let visual = this.visuals.get(id);
    if (!visual || visual.signature !== signature) {
      this.dropVisual(id);
      visual = this.build(id, view, material);
      this.visuals.set(id, visual);
    }
    if (visual.stripes && material) {
      const offset = field<number[]>(material, "textureOffset", [0, 0]);
      visual.stripes.offset.set(offset[0], offset[1]);
    }
    visual.group.visible = view.enabled && this.model.activeInHierarchy(id);
    this.dimIfLocked(id, visual.body);
    visual.group.position.copy(toThree(this.model.worldPosition(id)));
    visual.group.rotation.copy(eulerOf(node.state.rotation));
    const s = this.model.worldScale(id);
    visual.baseScale.set(s[0], s[1], s[2]);
    visual.group.scale.copy(visual.baseScale);
  }

  private build(id: number, view: ComponentState, material: ComponentState | undefined): Visual {
    const group = new THREE.Group();
    const shape = field<string>(view, "shape", "box");
    const size = field<number[]>(view, "size", [1, 1, 1]);
    const color = parseColor(view.fields.color);
    const label = field(view, "label", "");
    const sprite = field(view, "sprite", "");
    const visual: Visual = { group, signature: "", baseScale: new THREE.Vector3(1, 1, 1) };
    visual.signature = JSON.stringify([view.fields, material?.fields.texture ?? null]);

    if (shape === "billboard") {
      const fill = sprite ? tint(spriteColor(sprite), color) : color;
      const image = textTexture(label || (sprite ? " " : ""), "#2b2233", fill.a > 0 ? css(fill) : null);
      const body = new THREE.Sprite(new THREE.SpriteMaterial({ map: image.texture, transparent: true }));
      if (label) body.userData.ink = inkOf(label, image);
      const h = size[1] || 1;
      const w = label ? Math.max(size[0] || 1, h * image.aspect * 0.6) : size[0] || 1;
      body.scale.set(w, h, 1);
      visual.body = body;
    } else {
      const geometry = shapes[shape as keyof typeof shapes] ?? shapes.box;
      const params: THREE.MeshStandardMaterialParameters = {
        color: new THREE.Color(`rgb(${color.r}, ${color.g}, ${color.b})`),
        roughness: 0.7,
        metalness: 0.05,
        transparent: color.a < 255,
        opacity: color.a / 255,
      };
      if (material) {
        const stripes = stripeTexture(css(spriteColor(String(material.fields.texture ?? "belt"))));
        stripes.repeat.set(1, Math.max(1, Math.round(size[2] || 1)));
        params.map = stripes;
        visual.stripes = stripes;
      }
      const body = new THREE.Mesh(geometry, new THREE.MeshStandardMaterial(params));
      body.scale.set(size[0] ?? 1, shape === "plane" ? 1 : (size[1] ?? 1), size[2] ?? 1);
      visual.body = body;
      if (label && shape === "box") {
        visual.label = this.decal(label, size);
        group.add(visual.label);
      } else if (label) {
        const image = textTexture(label, "#2b2233", null);
        const sprite3 = new THREE.Sprite(
          new THREE.SpriteMaterial({ map: image.texture, transparent: true, depthTest: false }),
        );
        sprite3.scale.set(LABEL_HEIGHT * image.aspect, LABEL_HEIGHT, 1);
        sprite3.position.set(0, (shape === "plane" ? 0 : (size[1] ?? 1) / 2) + LABEL_HEIGHT * 0.8, 0);
        sprite3.renderOrder = 10;
        sprite3.userData.ink = inkOf(label, image);
        visual.label = sprite3;
        group.add(sprite3);
      }
    }
    visual.body!.userData.id = id;
    group.add(visual.body!);
    this.scene.add(group);
    return visual;
  }

  // A box's label is painted on the box: on its front (the side the camera
  // looks at) when the box stands, on its top when it lies flat. Labels above
  // the object stay free for the game's own texts.
  private decal(label: string, size: number[]): THREE.Mesh {
    const [w, h, d] = [size[0] ?? 1, size[1] ?? 1, size[2] ?? 1];
    const image = textTexture(label, "#2b2233", null);
    const flat = h < 0.5 * Math.min(w, d);
    const faceW = w * 0.9;
    const faceH = (flat ? d : h) * 0.6;
    const textH = Math.min(faceH, LABEL_HEIGHT, faceW / image.aspect);
    const mesh = new THREE.Mesh(
      new THREE.PlaneGeometry(textH * image.aspect, textH),
      new THREE.MeshBasicMaterial({ map: image.texture, transparent: true, depthWrite: false }),
    );
    mesh.userData.ink = inkOf(label, image);
    if (flat) {
      mesh.rotation.x = -Math.PI / 2;
      mesh.position.set(0, h / 2 + 0.01, 0);
    } else {
      mesh.position.set(0, 0, d / 2 + 0.01);
    }
    return mesh;
  }

  // A control that may not be pressed shows faded.
  private dimIfLocked(id: number, body: THREE.Object3D | undefined): void {
    const button = this.model.component(id, "Button");
    if (!button || !body) return;
    const m = (body as THREE.Mesh).material as THREE.Material;
    const locked = !(button.enabled && field(button, "interactable", true));
    m.transparent = true;
    m.opacity = locked ? 0.45 : 1;
  }

  private updateWidget(id: number): void {
    const text = this.model.component(id, "Text");
    const image = this.model.component(id, "Image");
    if ((!text && !image) || this.model.component(id, "ScreenPlacement")) {
      this.dropWidget(id);
      return;
    }
    const signature = JSON.stringify([text?.fields, text?.enabled, image?.fields, image?.enabled]);
    let w = this.widgets.get(id);
    if (!w || w.signature !== signature) {
      this.dropWidget(id);
      w = this.buildWidget(id, text, image);
      w.signature = signature;
      this.widgets.set(id, w);
    }
    const s = this.model.worldScale(id);
    w.sprite.position.copy(toThree(this.model.worldPosition(id)));
    w.sprite.scale.set(w.sprite.userData.width * s[0], w.sprite.userData.height * s[1], 1);
    w.sprite.visible = this.model.activeInHierarchy(id) && (text?.enabled === true || image?.enabled === true);
    this.dimIfLocked(id, w.sprite);
  }

  private buildWidget(id: number, text: ComponentState | undefined, image: ComponentState | undefined): Widget {
    let texture: THREE.Texture;
    let ink: ReturnType<typeof inkOf> | undefined;
    let width = 1;
    let height = 1;
    const sprite = image ? field(image, "sprite", "") : "";
    const picture = image ? tint(sprite ? spriteColor(sprite) : { r: 255, g: 255, b: 255, a: 255 }, parseColor(image.fields.color)) : null;
    const content = text ? field(text, "text", "") : "";
    if (text && content.length > 0) {
      const color = cssColor(field(text, "color", "#000000FF")) ?? "#000";
      const image2 = textTexture(content, color, picture && image?.enabled ? css(picture) : null);
      texture = image2.texture;
      ink = inkOf(content, image2);
      height = (image2.pixelHeight / 64) * field(text, "fontSize", 36) * WORLD_FONT;
      width = height * image2.aspect;
    } else if (picture) {
      texture = spriteTexture(sprite, field(image, "fillAmount", 1)) ?? pictureTexture(css(picture), field(image, "fillAmount", 1));
    } else {
      texture = textTexture(" ", "#000", null).texture;
      width = height = 0.01;
    }
    const material = new THREE.SpriteMaterial({ map: texture, transparent: true, depthTest: false });
    const s = new THREE.Sprite(material);
    s.renderOrder = 20;
    s.userData = { id, width, height, ink };
    this.scene.add(s);
    return { sprite: s, signature: "" };
  }

  private dropWidget(id: number): void {
    const w = this.widgets.get(id);
    if (!w) return;
    this.scene.remove(w.sprite);
    w.sprite.material.map?.dispose();
    w.sprite.material.dispose();
    this.widgets.delete(id);
  }

  private dropVisual(id: number): void {
    const v = this.visuals.get(id);
    if (!v) return;
    this.scene.remove(v.group);
    for (const o of [v.body, v.label]) {
      if (!o) continue;
      const m = o.material as THREE.Material & { map?: THREE.Texture | null };
      m.map?.dispose();
      m.dispose();
    }
    // Shapes share their geometry; a painted label has its own.
    if (v.label instanceof THREE.Mesh) v.label.geometry.dispose();
    this.visuals.delete(id);
  }

  private updateProxy(id: number): void {
    const collider = this.model.component(id, "Collider");
    if (!collider) {
      this.dropProxy(id);
      return;
    }
    let proxy = this.proxies.get(id);
    const sphere = field(collider, "shape", "sphere") === "sphere";
    const wanted = sphere ? "sphere" : "box";
    if (!proxy || proxy.userData.shape !== wanted) {
      this.dropProxy(id);
      proxy = new THREE.Mesh(sphere ? shapes.sphere : shapes.box, this.proxyMaterial);
      proxy.userData = { id, shape: wanted };
      this.proxies.set(id, proxy);
      this.scene.add(proxy);
    }
    const center = field<number[]>(collider, "center", [0, 0, 0]);
    const p = this.model.worldPosition(id);
    proxy.position.copy(toThree([p[0] + center[0], p[1] + center[1], p[2] + center[2]]));
    if (sphere) {
      const d = field(collider, "radius", 0.5) * 2;
      proxy.scale.set(d, d, d);
    } else {
      const s = field<number[]>(collider, "size", [1, 1, 1]);
      proxy.scale.set(s[0], s[1], s[2]);
    }
    proxy.visible = collider.enabled && this.model.activeInHierarchy(id);
  }

  private dropProxy(id: number): void {
    const p = this.proxies.get(id);
    if (!p) return;
    this.scene.remove(p);
    this.proxies.delete(id);
  }

  private updateEmitter(id: number): void {
    const system = this.model.component(id, "ParticleSystem");
    const on =
      system !== undefined &&
      field(system, "looping", false) &&
      system.state?.playing === true &&
      this.model.activeInHierarchy(id);
    if (on && !this.emitters.has(id)) this.emitters.set(id, 0);
    if (!on) this.emitters.delete(id);
  }

  private particleLook(id: number): THREE.SpriteMaterial {
    // A label on the effect's object (an emoji) is what it gives off.
    const view = this.model.component(id, "View");
    const label = field(view, "label", "");
    if (label) return new THREE.SpriteMaterial({ map: textTexture(label, "#2b2233", null).texture, transparent: true });
    const color = view ? parseColor(view.fields.color) : spriteColor(this.model.get(id)?.state.name ?? "");
    return new THREE.SpriteMaterial({ map: dotTexture(css(color)), transparent: true, depthWrite: false });
  }

  private emit(id: number): void {
    if (this.particles.length >= MAX_PARTICLES) return;
    const sprite = new THREE.Sprite(this.particleLook(id));
    const size = 0.18 + Math.random() * 0.14;
    sprite.scale.set(size, size, 1);
    sprite.position.copy(toThree(this.model.worldPosition(id)));
    const velocity = new THREE.Vector3((Math.random() - 0.5) * 1.6, 1.2 + Math.random() * 1.6, (Math.random() - 0.5) * 1.6);
    this.scene.add(sprite);
    this.particles.push({ sprite, velocity, age: 0, life: 0.8 + Math.random() * 0.6 });
  }

  private dropParticle(p: Particle): void {
    this.scene.remove(p.sprite);
    p.sprite.material.map?.dispose();
    p.sprite.material.dispose();
  }

  private animateParticles(dt: number): void {
    for (const [id, owed] of this.emitters) {
      const rate = field(this.model.component(id, "ParticleSystem"), "emissionRate", 10);
      let due = owed + rate * dt;
      while (due >= 1) {
        this.emit(id);
        due -= 1;
      }
      this.emitters.set(id, due);
    }
    for (let i = this.particles.length - 1; i >= 0; --i) {
      const p = this.particles[i];
      p.age += dt;
      if (p.age >= p.life) {
        this.dropParticle(p);
        this.particles.splice(i, 1);
        continue;
      }
      p.velocity.y -= 2.5 * dt;
      p.sprite.position.addScaledVector(p.velocity, dt);
      p.sprite.material.opacity = 1 - p.age / p.life;
    }
  }

  private animatePulses(): void {
    if (this.pulses.size === 0) return;
    const now = performance.now();
    const factors = new Map<number, number>();
    for (const [id, p] of this.pulses) {
      const t = (now - p.start) / p.duration;
      if (t >= 1) this.pulses.delete(id);
      else factors.set(id, 1 + 0.18 * Math.sin(Math.PI * t));
    }
    for (const [id, v] of this.visuals) {
      let f = 1;
      for (let a: number | null = id; a !== null; a = this.model.get(a)?.state.parent ?? null) f *= factors.get(a) ?? 1;
      v.group.scale.copy(v.baseScale).multiplyScalar(f);
    }
  }
}
