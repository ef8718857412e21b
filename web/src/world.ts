import * as THREE from "three";
import { milestoneCaption, signPrice } from "./captions";
import type { ComponentState, Vec3 } from "./protocol";
import type { Changes, SceneModel } from "./sceneModel";
import { css, parseColor, spriteColor, tint } from "./palette";
import { cssColor } from "./richText";
import { drawSprite, forgetSprite, spriteUrl } from "./sprites";
import { Backlog } from "./Backlog";
import { ShadowCache } from "./ShadowCache";
import { LabelPictures } from "./LabelPictures";
import { dotTexture, drawPicture, drawText, stripeTexture, textTexture } from "./textTexture";
import { buildModel, disposeModel, modelKind, type Model, type ModelFrame } from "./models";
import { Surroundings, skyTexture } from "./models/environment";
import { Batches, SHADOW_ONLY_LAYER } from "./models/Batches";
import { materials } from "./models/kit";
import { mainStorage } from "./models/places";
import { badgeSign, buttonSign, forgetBadges, labelTexture, namePlate, reasonTag } from "./models/signs";
import { Particles, type Look } from "./juice/Particles";
import { clock } from "./juice/clock";
import { updatePlacements } from "./placements";

const DEG = Math.PI / 180;
const LABEL_HEIGHT = 0.45;
// The least a control in the world offers a finger, in CSS pixels each way:
// a small sign takes taps around it up to this.
const TAP_TARGET = 36;
// A world sign's drawn height for a unit of its View's.
const SIGN_HEIGHT = 1.45;
// How far a name plate leans back toward the camera, which looks down on it.
const PLATE_LEAN = 38 * (Math.PI / 180);
// World units per unit of font size, for texts that sit in the world.
const WORLD_FONT = 0.02;
// How fast drawn things close on where the scene puts them (per second):
// the server's frames come unevenly, the display's evenly.
const FOLLOW = 14;
// Further than this in one frame is a jump, not a move.
const JUMP = 4;
// How often the signs' reasons are looked at again (they follow the money), in ms.
const REASONS_EVERY = 250;
// A reason tag's letters for a sign's caption's, at most so high (world
// units: a large sign's tag stays a tag), and how much of the tag lies over
// the sign's edge.
const REASON_FONT = 1;
const REASON_FONT_MOST = 0.3;
const REASON_OVERLAP = 0.25;
// The widest a view is seen, half of it either side of its middle: a wider
// screen sees the world through a narrower lens from further back along the
// same line of sight (the ground at the view's middle keeps its scale), so
// that the sides of a desktop are seen as little from the side as a phone's.
const WIDEST_HALF_VIEW = 20 * DEG;
// A lens narrowed for a wide screen sees the world flatter: what stands far
// off (the machines' row, at the top) rises toward the interface's top band,
// which a wide screen's column makes taller too. The view is lowered by this
// share of its height for a lens narrowed to nothing (a share of it as far as
// the lens is narrowed; a phone's not at all).
const LENS_DROP = 0.1;
// The haze's near and far edges, from the camera, as a phone sees them (m).
const FOG_NEAR = 45;
const FOG_FAR = 110;
// A press on a sign that cannot be used shakes it, this long (ms) and far.
const SHAKE_MS = 320;
const SHAKE = 0.09;
// World pictures that a model draws instead: a pile's and a shelf's stages.
const STAGE_PICTURE = /^(boxes|shelf)_(\d+)$/;
// The steps a picture that fills is drawn in (2 pixels each of a phone's
// timer bar).
const FILL_STEPS = 64;
// A frame's time for bringing the changed objects up to date (ms), and how
// many frames a change may wait past that.
const UPDATE_BUDGET_MS = 6;
const OWED_FRAMES = 3;
// How often the name plates look again at what lies over them on the screen
// (ms), and how fast one fades out of the way or back (its opacity a second).
const GIVE_WAY_EVERY = 150;
const PLATE_FADE = 6;
// How many canvases of labels gone are kept for new ones.
const CANVAS_POOL = 24;
// Scratch for the frame's walk over what is drawn.
const from = new THREE.Vector3();
const step3 = new THREE.Vector3();
const drawn = new THREE.Vector2();
// Scratch for placing a label's corners on the screen.
const corner = { right: new THREE.Vector3(), up: new THREE.Vector3(), centre: new THREE.Vector3(), scale: new THREE.Vector3(), at: new THREE.Vector3() };

// Whether a drawn thing is on its way to where the scene puts it.
function travels(o: THREE.Object3D, target: THREE.Vector3): boolean {
  return !o.position.equals(target);
}

// The game's world is left-handed (y up, z forward, like the engine's
// cameras); three.js is right-handed. Mirroring z maps one onto the other:
// positions flip z, rotations about x and y change sign.
function toThree(v: Vec3): THREE.Vector3 {
  return new THREE.Vector3(v[0], v[1], -v[2]);
}
function eulerOf(r: Vec3): THREE.Euler {
  return new THREE.Euler(-r[0] * DEG, -r[1] * DEG, r[2] * DEG, "YXZ");
}

// Calls `work` when the page is idle, with the milliseconds left of that
// idle time (a short slice where the browser cannot say).
function whenIdle(work: (left: () => number) => void): number {
  // A page that is never idle (a busy phone) still gets a slice now and then.
  if (typeof requestIdleCallback === "function")
    return requestIdleCallback(
      (d) => {
        if (!d.didTimeout) return work(() => d.timeRemaining());
        const end = performance.now() + 4;
        work(() => end - performance.now());
      },
      { timeout: 1000 },
    );
  return window.setTimeout(() => {
    const end = performance.now() + 8;
    work(() => end - performance.now());
  }, 50);
}

// A step of the way to where the scene puts a thing, there at last once it
// is within a tenth of a millimetre (easing alone would only ever come near).
function closeOn(p: THREE.Vector3, target: THREE.Vector3, k: number): void {
  if (p.distanceToSquared(target) < 1e-8) p.copy(target);
  else p.lerp(target, k);
}

function field<T>(c: ComponentState | undefined, name: string, fallback: T): T {
  const v = c?.fields[name];
  return v === undefined || v === null ? fallback : (v as T);
}

interface Visual {
  group: THREE.Group;
  body?: THREE.Mesh | THREE.Sprite;
  // A sign's unseen tap area: the sign itself, or more where it is drawn small.
  hit?: THREE.Sprite;
  // Where the unseen tap areas (a sign's, a model's box) stand: outside the
  // drawn scene, placed as the group is when a tap or a test asks.
  taps?: THREE.Group;
  label?: THREE.Sprite | THREE.Mesh;
  model?: Model;
  signature: string;
  // The components it was last drawn from.
  seen?: ComponentState[];
  baseScale: THREE.Vector3;
  stripes?: THREE.Texture;
  // Where the scene puts it; the group follows smoothly.
  target: THREE.Vector3;
  placed: boolean;
  speed: number;
  heading: number | undefined;
  trigger: string;
  triggerAt: number;
  badge: boolean;
  // What a model's frame reads of the object, as of its last change; and how
  // far from its place it reaches (for whether it is in view).
  animator?: ComponentState;
  reach: number;
  look?: ComponentState;
  // The model it is drawn as (undefined: a plain shape or sign).
  kind?: string;
  release?: () => void;
  // Why a sign cannot be used now, on a tag at its edge (captions.ts says
  // why), and when a press on it last shook it.
  reason?: THREE.Sprite;
  reasonText: string;
  shookAt: number;
  // Its name plate gives way to a sign or text of something else that lies
  // over it on the screen (fading out, `plateShown` its opacity now).
  plateYields: boolean;
  plateShown: number;
}

// What tells the world why a sign cannot be used now.
export interface SignReasons {
  sign(path: string): { reason?: string; missing?: string; brief?: string } | undefined;
}

// Where a label's letters lie in its picture: the share of each side that is
// margin, and the share of the letters' height that is one line's font size.
type InkKind = "label" | "sign" | "name" | "reason";
type Box = { left: number; top: number; right: number; bottom: number };
interface Ink {
  text: string;
  lines: number;
  x: number;
  y: number;
  kind: InkKind;
  font: number;
}
function inkOf(text: string, image: { pad: number; pixelWidth: number; pixelHeight: number; lines: number }, kind: InkKind = "label"): Ink {
  const font = 64 / Math.max(1, image.pixelHeight - 2 * image.pad);
  return { text, lines: image.lines, x: image.pad / image.pixelWidth, y: image.pad / image.pixelHeight, kind, font };
}

// A Text or Image that sits in the world (no ScreenPlacement): a sprite
// facing the camera.
interface Widget {
  sprite: THREE.Sprite;
  // What it is drawn on, again whenever its contents change.
  canvas: HTMLCanvasElement;
  // The kind of picture it is (a text, a named picture, a plain tile): a
  // widget that changes kind is built anew.
  look: string;
  signature: string;
  // The components it was last drawn from.
  seen?: ComponentState[];
  target: THREE.Vector3;
  placed: boolean;
  born: number;
  // A picture stage drawn as a model (the shop's shelf) instead of the sprite.
  model?: Model;
  stage: number;
  // The shared picture of its text, while it shows one (LabelPictures).
  text?: string;
  // What its own canvas shows, while it shows a picture (name, colour, fill).
  drawn?: string;
}

export interface Pick {
  id: number;
  // A control in the world is pressed; anything else is tapped.
  press: boolean;
}

const PALETTE_SHELF = "#d9924a";

// The kind of picture a world text or image is drawn as.
function widgetLook(text: ComponentState | undefined, image: ComponentState | undefined): string {
  if (text && field(text, "text", "").length > 0) return "text";
  if (!image) return "none";
  const sprite = field(image, "sprite", "");
  // A picture's stages are one look: a new stage is drawn, not built anew
  // (the shop's shelves are a whole model).
  const staged = STAGE_PICTURE.exec(sprite);
  if (staged) return `stages:${staged[1]}`;
  return spriteUrl(sprite) ? `picture:${sprite}` : "tile";
}

function paperTexture(color: string, round: boolean): () => THREE.Texture {
  return () => {
    const canvas = document.createElement("canvas");
    canvas.width = canvas.height = 32;
    const ctx = canvas.getContext("2d")!;
    ctx.fillStyle = color;
    if (round) {
      ctx.beginPath();
      ctx.arc(16, 16, 14, 0, Math.PI * 2);
      ctx.fill();
      ctx.strokeStyle = "rgba(150,90,10,0.8)";
      ctx.lineWidth = 3;
      ctx.beginPath();
      ctx.arc(16, 16, 9, 0, Math.PI * 2);
      ctx.stroke();
    } else ctx.fillRect(8, 4, 16, 24);
    const t = new THREE.CanvasTexture(canvas);
    t.colorSpace = THREE.SRGBColorSpace;
    return t;
  };
}
// White pictures in each particle's tint: one field (a draw call) for all
// the confetti's colours, one for every effect's dots.
const CONFETTI_PAPER = paperTexture("#ffffff", false);
const CONFETTI: Look[] = ["#e8577e", "#ffd166", "#7fd1b9", "#9fd3f0", "#c084fc"].map((c) => ({
  key: "confetti",
  texture: CONFETTI_PAPER,
  tint: c,
  gravity: 4,
}));
const COIN_LOOK: Look = { key: "coin", texture: paperTexture("#ffd166", true), gravity: 5 };
const SPARK_LOOK: Look = { key: "spark", texture: () => dotTexture("rgba(255, 244, 200, 1)"), gravity: 0.5 };
const hitMaterial = new THREE.MeshBasicMaterial({ visible: false });
const hitSpriteMaterial = new THREE.SpriteMaterial({ visible: false });
// The models of things that move about the world or come and go by the
// dozen.
const WANDERERS = /^(cake|bar):|^(customer|truck|goods|bag)$/;
// What the surroundings are fitted to: a modelled thing that is no wanderer
// (its coming, going, showing or hiding fits them again).
function standsStill(kind: string | undefined): boolean {
  return kind !== undefined && !WANDERERS.test(kind);
}
// How far past the view a thing is still drawn and played (its shadow or a
// label over it may reach into the view), in m; the frame's view.
const OUT_OF_VIEW = 3;
// Where the key light stands from the point it looks at, and the steps it
// moves in along the ground (world units).
const SUN_FROM = new THREE.Vector3(6, 14, 8);
const SUN_STEP = 1;
const sunForward = new THREE.Vector3();
const sunFocus = new THREE.Vector3();
const view = new THREE.Frustum();
const viewing = new THREE.Matrix4();
const reachBall = new THREE.Sphere();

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
  private readonly proxiesOwed = new Set<number>();
  // What is only ever aimed at, never drawn (the colliders' stand-ins, the
  // signs' and models' tap areas) lives outside the drawn scene, which the
  // renderer walks twice a frame, and is placed when a tap asks.
  private readonly taps = new THREE.Group();
  private readonly widgets = new Map<number, Widget>();
  // Canvases of labels gone, kept for the next ones.
  private readonly canvases: HTMLCanvasElement[] = [];
  // The pictures of the labels' texts, one for each text shown.
  private readonly labelPictures = new LabelPictures();
  // Things not built yet: hidden when they came (a line not bought yet, the
  // customers waiting off stage), or, in a new scene, out of the first view
  // (the shop while the camera shows the factory). Built when they show or
  // change, when the camera moves or something asks what is drawn, or in the
  // page's idle time once the world is drawn: the first frame waits only for
  // what it shows.
  private readonly hidden = new Set<number>();
  private readonly offView = new Set<number>();
  private idleBuild: number | undefined;
  // A new scene not drawn yet, and the first view's bounds.
  private fresh = true;
  private readonly firstView = new THREE.Frustum();
  private readonly proxyMaterial = new THREE.MeshBasicMaterial({ visible: false });
  private readonly pulses = new Map<number, { start: number; duration: number }>();
  // The player asked for less motion: no pulses, no particles, no bobbing
  // badges or popping labels, and the camera goes straight to where the game
  // puts it instead of gliding after it.
  calm = false;
  // Says why a sign cannot be used (the interface's captions).
  reasons: SignReasons | undefined;
  private reasonsAt = -Infinity;
  // When the name plates last looked at what covers them; the ones fading.
  private gaveWayAt = -Infinity;
  private readonly fading = new Set<number>();
  // A sign was built since the reasons were last looked at (it gets its own
  // at once; the others as their time comes).
  private signBuilt = false;
  private readonly emitters = new Map<number, number>(); // id → particles owed
  private readonly particles: Particles;
  private readonly looks = new Map<number, Look>();
  private readonly raycaster = new THREE.Raycaster();
  private readonly surroundings = new Surroundings();
  private readonly batches: Batches;
  private readonly shadows = new ShadowCache();
  // How many times the shadow map was drawn (for the benchmark).
  private shadowDraws = 0;
  private readonly sun = new THREE.DirectionalLight("#fff1dc", 2.2);
  private readonly cameraTarget = { position: new THREE.Vector3(), placed: false };
  private readonly frame: ModelFrame = {
    t: 0,
    dt: 0,
    trigger: "",
    since: Infinity,
    state: "",
    speed: 0,
    heading: undefined,
    stage: -1,
    offset: [0, 0],
  };
  private boundsDirty = true;
  // The stage each storage's picture shows, until it, a child or its
  // picture changes; and whose picture each picture is.
  private readonly stages = new Map<number, number>();
  private readonly pictures = new Map<number, number>();
  private floorY = 0;
  private cameraId: number | undefined;
  // The objects with a camera, as last heard of.
  private readonly cameras = new Set<number>();

  constructor(
    canvas: HTMLCanvasElement,
    private readonly model: SceneModel,
  ) {
    this.renderer = new THREE.WebGLRenderer({ canvas, antialias: true, powerPreference: "high-performance" });
    this.drawScale();
    this.renderer.outputColorSpace = THREE.SRGBColorSpace;
    this.renderer.toneMapping = THREE.ACESFilmicToneMapping;
    this.renderer.toneMappingExposure = 1.05;
    this.renderer.shadowMap.enabled = true;
    // Soft edges from the light's radius (three.js draws every PCF shadow so now).
    this.renderer.shadowMap.type = THREE.PCFShadowMap;
    // Drawn again only when what it shows changed (the world asks).
    this.renderer.shadowMap.autoUpdate = false;
    this.scene.background = skyTexture();
    // The world brings the placements up to date itself before drawing (the
    // batches read them first), so the renderer need not walk the scene again.
    this.scene.matrixWorldAutoUpdate = false;
    this.scene.fog = new THREE.Fog("#e9f4f6", FOG_NEAR, FOG_FAR);
    // A warm key light with soft shadows over a sky-and-ground fill.
    this.scene.add(new THREE.HemisphereLight("#fff6e8", "#b9c99a", 1.5));
    this.sun.position.copy(SUN_FROM);
    this.sun.castShadow = true;
    this.sun.shadow.mapSize.set(1024, 1024);
    this.sun.shadow.bias = -0.0008;
    this.sun.shadow.normalBias = 0.03;
    this.sun.shadow.radius = 3;
    const c = this.sun.shadow.camera;
    c.left = c.bottom = -16;
    c.right = c.top = 16;
    c.near = 1;
    c.far = 60;
    c.layers.enable(SHADOW_ONLY_LAYER);
    this.scene.add(this.sun, this.sun.target);
    this.scene.add(this.surroundings.root);
    this.shadows.watch(this.surroundings.root);
    this.particles = new Particles(this.scene);
    this.batches = new Batches(this.scene);
    this.warmUp();
    // Canvas signs are drawn in the game's font once it has loaded.
    void document.fonts
      ?.load(`800 64px "Nunito Variable"`, "Aa Яя")
      .then(() => this.redraw())
      .catch(() => undefined);
  }

  // The shader programs the world's things are drawn with, handed to the
  // GPU now: it compiles them while the page loads the rest and builds the
  // scene, and the first frame finds them ready instead of waiting for each.
  private warmUp(): void {
    const picture = new THREE.DataTexture(new Uint8Array(4), 1, 1);
    const plane = new THREE.PlaneGeometry(1, 1);
    // Lights coloured one by one.
    const bulbs = new THREE.InstancedMesh(plane, new THREE.MeshBasicMaterial(), 1);
    bulbs.setColorAt(0, new THREE.Color());
    const likes: THREE.Object3D[] = [
      new THREE.Mesh(plane, materials.matte),
      new THREE.InstancedMesh(plane, materials.matte, 1),
      new THREE.Mesh(plane, new THREE.MeshStandardMaterial({ map: picture })),
      new THREE.Mesh(plane, new THREE.MeshBasicMaterial({ map: picture, transparent: true, toneMapped: false })),
      new THREE.Mesh(plane, new THREE.MeshBasicMaterial({ map: picture, transparent: true })),
      bulbs,
      new THREE.Sprite(new THREE.SpriteMaterial({ map: picture, transparent: true })),
    ];
    const group = new THREE.Group();
    for (const o of likes) {
      o.castShadow = o.receiveShadow = true;
      group.add(o);
    }
    this.renderer.compile(group, this.camera, this.scene);
  }

  // The drawing's height in CSS pixels, as last laid out.
  private heightPx = 0;

  // Draws the world at this many pixels a CSS pixel (tools ask for fewer),
  // or at the screen's own, at most 2 (a phone's 3 draws over twice the
  // pixels for little to see).
  drawScale(ratio?: number): void {
    this.renderer.setPixelRatio(ratio ?? Math.min(window.devicePixelRatio, 2));
  }

  resize(width: number, height: number): void {
    this.heightPx = height;
    this.renderer.setSize(width, height, false);
    this.camera.aspect = width / height;
    this.camera.updateProjectionMatrix();
    this.particles.resize(height, this.camera.fov);
    // The lens follows the screen's shape.
    if (this.cameraTarget.placed) this.placeCamera(true);
  }

  // Builds every drawn thing anew (the font arrived).
  private redraw(): void {
    forgetBadges();
    this.labelPictures.clear();
    for (const w of this.widgets.values()) w.text = w.drawn = undefined;
    for (const v of this.visuals.values()) v.signature = "";
    for (const w of this.widgets.values()) w.signature = "";
    for (const o of [...this.visuals.values(), ...this.widgets.values()]) o.seen = undefined;
    for (const id of [...this.visuals.keys(), ...this.widgets.keys()]) {
      this.updateVisual(id);
      this.updateWidget(id);
    }
  }

  clear(): void {
    this.owed.clear();
    this.hidden.clear();
    this.offView.clear();
    this.fresh = true;
    for (const id of [...this.visuals.keys()]) this.dropVisual(id);
    for (const id of [...this.proxies.keys()]) this.dropProxy(id);
    this.proxiesOwed.clear();
    for (const id of [...this.widgets.keys()]) this.dropWidget(id);
    this.particles.clear();
    this.batches.clear();
    this.shadows.clear();
    this.shadows.watch(this.surroundings.root);
    this.looks.clear();
    this.stages.clear();
    this.pictures.clear();
    this.pulses.clear();
    this.emitters.clear();
    this.cameraId = undefined;
    this.cameras.clear();
    this.cameraTarget.placed = false;
    this.boundsDirty = true;
  }

  update(changes: Changes): void {
    for (const id of changes.removed) {
      this.owed.forget(id);
      this.dropVisual(id);
      this.dropProxy(id);
      this.proxiesOwed.delete(id);
      this.dropWidget(id);
      // (What it was is not known any more; it may have been left for later twice.)
      const unbuilt = this.hidden.delete(id);
      if (this.offView.delete(id) || unbuilt) this.boundsDirty = true;
      this.emitters.delete(id);
      this.pulses.delete(id);
      this.looks.delete(id);
    }
    // The camera first: a new scene's first view decides what is built now.
    if (this.camerasChanged(changes) || this.cameraId === undefined || !this.model.get(this.cameraId)) this.findCamera();
    if (this.cameraId !== undefined && (changes.touched.has(this.cameraId) || changes.structure)) this.placeCamera();
    if (this.fresh) {
      this.camera.updateMatrixWorld();
      this.firstView.setFromProjectionMatrix(new THREE.Matrix4().multiplyMatrices(this.camera.projectionMatrix, this.camera.matrixWorldInverse));
    }
    // A storage's stage is looked at again when it, a child or its picture
    // changed (a removed child's parent is known only by its picture).
    for (const id of changes.removed) this.restage(id);
    for (const id of changes.touched) this.restage(id);
    for (const id of changes.removed) this.pictures.delete(id);
    for (const id of changes.touched) this.owed.add(id);
    // A new scene's first frame waits for all it shows.
    if (this.fresh) this.settle();
  }

  private restage(id: number): void {
    this.stages.delete(id);
    const parent = this.model.get(id)?.state.parent;
    if (parent !== null && parent !== undefined) this.stages.delete(parent);
    const owner = this.pictures.get(id);
    if (owner !== undefined) this.stages.delete(owner);
  }

  // Brings the objects the game changed up to date, oldest first, as far as
  // `budget` milliseconds go (the rest waits for the next frame, a few
  // frames at most: a burst of changes, many labels at once, is spread over
  // frames instead of holding one up).
  private settle(budget = Infinity): void {
    this.owed.work(performance.now() + budget, () => performance.now(), (id) => this.updateOne(id));
    this.updateReasons(this.signBuilt);
  }

  private updateOne(id: number): void {
    this.updateVisual(id);
    // A collider's stand-in only takes taps: it is placed when a tap asks.
    this.proxiesOwed.add(id);
    this.updateWidget(id);
    this.updateEmitter(id);
  }

  // Changed objects not brought up to date yet.
  private readonly owed = new Backlog(OWED_FRAMES);

  // Brings everything up to date and builds what shows and was left for
  // later (before the page is asked what is drawn where).
  private buildUnseen(): void {
    this.settle();
    for (const id of [...this.offView]) {
      this.offView.delete(id);
      this.updateVisual(id);
      this.updateWidget(id);
    }
  }

  // Leaves an object to build later when it does not show, or when a new
  // scene's object lies clear of its first view (with room for its shadow
  // and its label).
  private later(id: number, shown: boolean, size: number[]): boolean {
    if (!shown) {
      if (!this.hidden.has(id) && standsStill(this.kindOf(id))) this.boundsDirty = true;
      this.hidden.add(id);
      return true;
    }
    if (!this.fresh || !this.cameraTarget.placed) return false;
    if (this.firstView.intersectsSphere(this.reachOfUnbuilt(id, size))) return false;
    if (!this.offView.has(id) && standsStill(this.kindOf(id))) this.boundsDirty = true;
    this.offView.add(id);
    return true;
  }

  // An animator trigger: a model plays the matching motion; anything else
  // pulses.
  pulse(id: number, trigger = ""): void {
    // What plays the motion is built first.
    if (this.owed.delete(id)) this.updateOne(id);
    const visual = this.visuals.get(id);
    if (visual?.model) {
      visual.trigger = trigger;
      visual.triggerAt = clock.t;
      // A seller's sale gives off coins over the counter.
      if (!this.calm && trigger === "next" && this.model.get(id)?.state.name === "Seller") this.celebrate(id, "coins", 8);
      return;
    }
    if (this.calm) return;
    const animator = this.model.component(id, "Animator");
    const speed = Math.max(0.1, field(animator, "speed", 1));
    this.pulses.set(id, { start: performance.now(), duration: 350 / speed });
  }

  burst(id: number, count: number): void {
    const system = this.model.component(id, "ParticleSystem");
    const rate = field(system, "emissionRate", 10);
    const n = Math.min(40, Math.max(8, Math.round(rate))) * Math.min(count, 3);
    this.emit(id, n);
  }

  // Where the world draws a burst of its own (a sale's coins, a level-up).
  celebrate(id: number, kind: "coins" | "confetti", n: number): void {
    if (!this.model.get(id)) return;
    const at = toThree(this.model.worldPosition(id));
    if (kind === "coins") this.particles.burst(COIN_LOOK, at.add(new THREE.Vector3(0, 1, 0)), n, 0.32, 1.4, 3.2);
    else for (const look of CONFETTI) this.particles.burst(look, at, Math.ceil(n / CONFETTI.length), 0.2, 4, 4.5);
  }

  render(dt: number): void {
    this.owed.nextFrame();
    this.settle(UPDATE_BUDGET_MS);
    const step = clock.advance(dt);
    if (this.boundsDirty) this.fitSurroundings();
    this.follow(step, dt);
    this.giveWay(false, dt);
    this.animatePulses();
    this.animateParticles(step);
    this.aimSun();
    this.buildComingIntoView();
    // Things wholly out of view are left out of the frame: three.js walks
    // every object of the scene twice (the view, the shadows) and culls them
    // one by one.
    const culled = this.culled;
    for (const v of this.visuals.values()) {
      if (!v.group.visible || this.inView(v)) continue;
      v.group.visible = false;
      culled.push(v.group);
    }
    updatePlacements(this.scene);
    if (this.batches.sync()) this.shadows.invalidate();
    const shadowsDue = this.shadows.check();
    this.renderer.shadowMap.needsUpdate = shadowsDue;
    if (shadowsDue) this.shadowDraws++;
    this.renderer.render(this.scene, this.camera);
    for (const group of culled) group.visible = true;
    culled.length = 0;
    this.fresh = false;
    if (this.offView.size + this.hidden.size > 0 && this.idleBuild === undefined) this.idleBuild = whenIdle((left) => this.buildLater(left));
  }

  private readonly culled: THREE.Group[] = [];

  // What the first view left for later and the view comes near now (the
  // camera moved off towards it) is built before it shows.
  private buildComingIntoView(): void {
    if (this.fresh) return;
    for (const id of this.offView) {
      const size = field<number[]>(this.model.component(id, "View"), "size", [1, 1, 1]);
      if (!view.intersectsSphere(this.reachOfUnbuilt(id, size))) continue;
      this.offView.delete(id);
      this.updateVisual(id, true);
      this.updateWidget(id, true);
    }
  }

  // How far a thing not built yet, of this size, may reach from where the
  // scene puts it (with room for its shadow and its label): the scratch ball.
  private reachOfUnbuilt(id: number, size: number[]): THREE.Sphere {
    const s = this.model.worldScale(id);
    reachBall.center.copy(toThree(this.model.worldPosition(id)));
    reachBall.radius = Math.hypot((size[0] ?? 1) * s[0], (size[1] ?? 1) * s[1], (size[2] ?? 1) * s[2]) / 2 + OUT_OF_VIEW;
    return reachBall;
  }

  // Whether a thing, its shadow or a label on it may show in the view (as
  // of the frame's camera, in follow).
  private inView(v: Visual): boolean {
    const s = v.group.scale;
    reachBall.center.copy(v.group.position);
    reachBall.radius = v.reach * Math.max(s.x, s.y, s.z) + OUT_OF_VIEW;
    return view.intersectsSphere(reachBall);
  }

  // Builds what was left for later while the page has nothing else to do,
  // a few at a time, so that showing one later costs no more than moving it.
  private buildLater(left: () => number): void {
    this.idleBuild = undefined;
    for (const later of [this.offView, this.hidden])
      for (const id of later) {
        if (left() < 2) return;
        later.delete(id);
        this.updateVisual(id, true);
        this.updateWidget(id, true);
      }
  }

  // How far the camera drawn last trailed where the game put it (for tests).
  cameraLag = 0;

  // For the benchmark: what one frame costs the GPU.
  get stats(): { calls: number; triangles: number; particles: number; shadowDraws: number } {
    const r = this.renderer.info.render;
    return { calls: r.calls, triangles: r.triangles, particles: this.particles.count, shadowDraws: this.shadowDraws };
  }

  // For the benchmark: the things drawn one by one in the last frame's view,
  // by the objects they draw (line numbers folded: "/Factory/Line#/Truck"),
  // each with how many draw calls it takes, its shadow's included.
  drawnOneByOne(): { what: string; calls: number }[] {
    // (What is not built yet was not drawn: asking builds nothing.)
    const frustum = new THREE.Frustum().setFromProjectionMatrix(
      new THREE.Matrix4().multiplyMatrices(this.camera.projectionMatrix, this.camera.matrixWorldInverse),
    );
    const counts = new Map<string, number>();
    const visit = (o: THREE.Object3D, owner: number | undefined) => {
      if (!o.visible) return;
      const mine = (o.userData.owner ?? o.userData.id ?? owner) as number | undefined;
      const drawn = o as THREE.Mesh;
      if ((drawn.isMesh || (o as THREE.Sprite).isSprite || (o as THREE.Points).isPoints || (o as THREE.Line).isLine) && drawn.material) {
        const material = [drawn.material].flat()[0];
        const seen = !o.frustumCulled || ((o as THREE.Sprite).isSprite ? frustum.intersectsSprite(o as THREE.Sprite) : frustum.intersectsObject(o));
        if (material.visible && seen && !((drawn as THREE.InstancedMesh).isInstancedMesh && (drawn as THREE.InstancedMesh).count === 0)) {
          const what = (drawn as THREE.InstancedMesh).isInstancedMesh
            ? "instances"
            : mine === undefined
              ? `(${o.type})`
              : this.model.path(mine).replace(/\d+/g, "#");
          counts.set(what, (counts.get(what) ?? 0) + (o.layers.test(this.camera.layers) ? 1 : 0) + (o.castShadow ? 1 : 0));
        }
      }
      for (const child of o.children) visit(child, mine);
    };
    visit(this.scene, undefined);
    return [...counts].map(([what, calls]) => ({ what, calls })).sort((a, b) => b.calls - a.calls);
  }

  // Every drawn thing closes on where the scene puts it; models get their
  // frame (motion, triggers, stages) and play their animations.
  private follow(step: number, dt: number): void {
    const k = clock.still ? 1 : 1 - Math.exp(-FOLLOW * dt);
    const f = this.frame;
    f.t = clock.t;
    f.dt = step;
    if (this.cameraTarget.placed) {
      const d = this.camera.position.distanceTo(this.cameraTarget.position);
      if (d > JUMP * 3 || this.calm) this.camera.position.copy(this.cameraTarget.position);
      else this.camera.position.lerp(this.cameraTarget.position, k);
      this.cameraLag = this.camera.position.distanceTo(this.cameraTarget.position);
    }
    // A model out of view plays nothing (it follows its place all the same).
    this.camera.updateMatrixWorld();
    view.setFromProjectionMatrix(viewing.multiplyMatrices(this.camera.projectionMatrix, this.camera.matrixWorldInverse));
    for (const [id, v] of this.visuals) {
      if (!v.group.visible) continue;
      // A thing at rest that plays nothing has nothing to do.
      if (v.placed && !v.model?.tick && !v.badge && v.shookAt === -Infinity && v.group.position.equals(v.target)) continue;
      const before = from.copy(v.group.position);
      if (!v.placed || before.distanceTo(v.target) > JUMP) v.group.position.copy(v.target);
      else closeOn(v.group.position, v.target, k);
      v.placed = true;
      const moved = step3.copy(v.group.position).sub(before);
      moved.y = 0;
      const speed = dt > 0 ? moved.length() / dt : 0;
      v.speed += (speed - v.speed) * Math.min(1, dt * 8);
      if (speed > 0.2) v.heading = Math.atan2(moved.x, moved.z);
      if (v.shookAt > -Infinity) this.shake(v);
      if (v.badge && this.calm) {
        v.group.scale.copy(v.baseScale);
      } else if (v.badge) {
        const b = 1 + 0.12 * Math.sin(clock.t * 6);
        v.group.scale.copy(v.baseScale).multiplyScalar(b);
        v.group.position.y += Math.sin(clock.t * 3) * 0.06;
      }
      if (!v.model?.tick) {
        if (v.model?.turns && v.heading !== undefined) v.model.root.rotation.y = v.heading;
        continue;
      }
      if (!this.inView(v)) continue;
      const animator = v.animator;
      f.trigger = v.trigger;
      f.since = v.trigger ? clock.t - v.triggerAt : Infinity;
      f.state = String(animator?.state?.state ?? "");
      f.speed = v.speed;
      f.heading = v.heading;
      f.stage = this.stageOf(id);
      const offset = field<number[]>(v.look, "textureOffset", [0, 0]);
      f.offset[0] = offset[0];
      f.offset[1] = offset[1];
      v.model.tick(f);
      if (v.model.turns && v.heading !== undefined) {
        const r = v.model.root.rotation;
        let d = v.heading - r.y;
        d = Math.atan2(Math.sin(d), Math.cos(d));
        r.y += d * Math.min(1, dt * 10);
      }
    }
    for (const w of this.widgets.values()) {
      if (!w.sprite.visible && !w.model) continue;
      const o = w.model ? w.model.root : w.sprite;
      if (w.placed && !w.model?.tick && w.sprite.userData.pop === undefined && clock.t - w.born >= 0.3 && o.position.equals(w.target)) continue;
      if (!w.placed || o.position.distanceTo(w.target) > JUMP) o.position.copy(w.target);
      else closeOn(o.position, w.target, k);
      w.placed = true;
      if (w.model?.tick) {
        f.stage = w.stage;
        f.speed = 0;
        f.trigger = "";
        w.model.tick(f);
      }
      // A label that just appeared pops in.
      const age = clock.t - w.born;
      if (age < 0.3 && !clock.still && !this.calm) {
        const pop = 1 + Math.sin((age / 0.3) * Math.PI) * 0.35;
        w.sprite.scale.multiplyScalar(pop / (w.sprite.userData.pop ?? 1));
        w.sprite.userData.pop = pop;
      } else if (w.sprite.userData.pop) {
        w.sprite.scale.multiplyScalar(1 / w.sprite.userData.pop);
        w.sprite.userData.pop = undefined;
      }
    }
  }

  // The stage of the picture a storage shows: its pile's (a child's
  // boxes_N) or, for the main storage, the shop's stock picture.
  private stageOf(id: number): number {
    const node = this.model.get(id);
    if (!node) return -1;
    if (node.state.name === "MainStorage") return this.stageIn([this.model.find("/Shop/StockPicture") ?? -1]);
    let stage = this.stages.get(id);
    if (stage === undefined) this.stages.set(id, (stage = this.stageIn(node.children, id)));
    return stage;
  }

  private stageIn(ids: number[], owner?: number): number {
    for (const c of ids) {
      const sprite = field<string>(this.model.component(c, "Image"), "sprite", "");
      const m = STAGE_PICTURE.exec(sprite);
      if (!m) continue;
      if (owner !== undefined) this.pictures.set(c, owner);
      return Number(m[2]);
    }
    return -1;
  }

  // The key light's shadows cover what the camera looks at. The light moves
  // in whole steps of SUN_STEP along the ground (its shadows stay where they
  // fall: only the stretch of ground its map covers moves), so that its map
  // is drawn anew a few times in a pan rather than every frame of it.
  private aimSun(): void {
    const forward = sunForward.set(0, 0, -1).applyQuaternion(this.camera.quaternion);
    const p = this.camera.position;
    const t = forward.y < -0.05 ? (this.floorY - p.y) / forward.y : 20;
    const focus = sunFocus.copy(p).addScaledVector(forward, Math.min(t, 80));
    focus.set(Math.round(focus.x / SUN_STEP) * SUN_STEP, this.floorY, Math.round(focus.z / SUN_STEP) * SUN_STEP);
    if (focus.equals(this.sun.target.position)) return;
    this.sun.target.position.copy(focus);
    this.sun.position.copy(focus).add(SUN_FROM);
    this.shadows.invalidate();
  }

  // What model draws an object, if one does.
  private kindOf(id: number): string | undefined {
    const node = this.model.get(id);
    const view = this.model.component(id, "View");
    if (!node || !view) return undefined;
    const parent = node.state.parent === null ? undefined : this.model.get(node.state.parent);
    return modelKind(node.state.name, parent?.state.name ?? "", field<string>(view, "shape", "box"));
  }

  private fitSurroundings(): void {
    this.boundsDirty = false;
    const box = new THREE.Box3();
    let floor = Infinity;
    // The modelled things, built or not yet.
    const at = (id: number) => this.visuals.get(id)?.target ?? toThree(this.model.worldPosition(id));
    // Things that come and go or move about (products, customers, trucks)
    // stay within what stands still, and would move the trees about with them.
    for (const id of [...this.visuals.keys(), ...this.hidden, ...this.offView]) {
      const visual = this.visuals.get(id);
      if (!standsStill(visual ? visual.kind : this.kindOf(id)) || !this.model.activeInHierarchy(id)) continue;
      const where = at(id);
      box.expandByPoint(where);
      const name = this.model.get(id)?.state.name ?? "";
      if (name === "Road" || /^Floor\d+$/.test(name)) floor = Math.min(floor, where.y);
    }
    if (floor === Infinity) floor = box.isEmpty() ? 0 : box.min.y;
    const moved = floor !== this.floorY;
    this.floorY = floor;
    this.surroundings.fit(box, floor);
    this.shadows.watch(this.surroundings.root);
    // The lens's distance is reckoned from the floor.
    if (moved && this.cameraTarget.placed) this.placeCamera(true);
  }

  // What a tap at a window point lands on: the nearest thing drawn or
  // tappable there, given to the nearest of it and its parents that takes
  // taps (a Collider) or presses (a Button: a control in the world).
  pick(clientX: number, clientY: number, rect: DOMRect): Pick | undefined {
    this.buildUnseen();
    const ndc = new THREE.Vector2(
      ((clientX - rect.left) / rect.width) * 2 - 1,
      -((clientY - rect.top) / rect.height) * 2 + 1,
    );
    this.camera.updateMatrixWorld();
    this.fitTapAreas(rect);
    this.placeTaps();
    this.raycaster.setFromCamera(ndc, this.camera);
    // Signs and labels are drawn over the world, so a tap on one is for it
    // before anything drawn behind.
    const top: THREE.Object3D[] = [];
    const rest: THREE.Object3D[] = [];
    for (const v of this.visuals.values()) {
      if (!v.group.visible || !v.body) continue;
      (v.body instanceof THREE.Sprite && v.body.material.depthTest === false ? top : rest).push(v.body);
      if (v.hit) top.push(v.hit);
    }
    for (const p of this.proxies.values()) if (p.visible) rest.push(p);
    for (const w of this.widgets.values()) if (w.sprite.visible) top.push(w.sprite);
    // Among the things drawn on top, a sign hit itself wins over a label
    // that passes the tap to its owner (the label's blank margin may lie
    // over a sign).
    for (const targets of [top, rest]) {
      let inherited: Pick | undefined;
      for (const hit of this.raycaster.intersectObjects(targets, false)) {
        const id = hit.object.userData.id as number;
        const found = this.takerOf(id);
        if (found && found.id === id) return found;
        inherited ??= found;
      }
      if (inherited) return inherited;
    }
    return undefined;
  }

  // The nearest of an object and its parents that takes presses or taps.
  private takerOf(start: number): Pick | undefined {
    for (let id: number | null = start; id !== null; ) {
      const node = this.model.get(id);
      if (!node) return undefined;
      if (this.model.activeInHierarchy(id)) {
        if (this.model.component(id, "Button")?.enabled) return { id, press: true };
        if (this.model.component(id, "Collider")?.enabled) return { id, press: false };
      }
      id = node.state.parent;
    }
    return undefined;
  }

  // Where an object's centre shows, in window coordinates (for tests and
  // hints), or undefined when it is behind the camera.
  screenPoint(id: number, rect: { left: number; top: number; width: number; height: number }): { x: number; y: number } | undefined {
    if (!this.model.get(id)) return undefined;
    // The camera may have been placed since the last frame was drawn.
    this.camera.updateMatrixWorld();
    const p = toThree(this.model.worldPosition(id)).project(this.camera);
    if (p.z > 1 || p.z < -1) return undefined;
    return { x: rect.left + ((p.x + 1) / 2) * rect.width, y: rect.top + ((1 - p.y) / 2) * rect.height };
  }

  // The angle, in degrees counterclockwise from the screen's right, from a
  // window point to where an object shows (a pointer aiming at it), or
  // undefined when it is behind the camera.
  aimAt(id: number, x: number, y: number): number | undefined {
    // (The drawing's size as last laid out, as the plates' look reads it.)
    const size = this.renderer.getSize(drawn);
    const to = this.screenPoint(id, { left: 0, top: 0, width: size.x, height: size.y });
    return to && (Math.atan2(y - to.y, to.x - x) * 180) / Math.PI;
  }

  // The texts drawn in the world as the player sees them: each label's ink
  // (its picture less the margin around the letters) in window coordinates,
  // for the ones at least partly on screen. For tests: labels that cover
  // each other cannot be read.
  // `font` is a line's font size as drawn there, in window pixels; a sign's
  // `hit` is where a tap presses it, its `reason` why it cannot be used now
  // (on its tag, a label of its own, or on the sign itself).
  labelBoxes(rect: DOMRect): { id: number; text: string; lines: number; kind: InkKind; font: number; box: Box; hit?: Box; reason?: string }[] {
    this.buildUnseen();
    this.camera.updateMatrixWorld();
    this.fitTapAreas(rect);
    this.placeTaps();
    this.giveWay(true);
    const out: ReturnType<World["labelBoxes"]> = [];
    const shownInWorld = (o: THREE.Object3D) => {
      for (let x: THREE.Object3D | null = o; x; x = x.parent) if (!x.visible) return false;
      return true;
    };
    const boxOf = (o: THREE.Object3D, ink: { x: number; y: number }): Box | undefined => {
      const box = { left: 0, top: 0, right: 0, bottom: 0 };
      return this.screenBox(o, ink, rect, box) ? box : undefined;
    };
    const add = (id: number, o: THREE.Object3D | undefined, hit?: THREE.Object3D) => {
      const ink = o?.userData.ink as Ink | undefined;
      if (!o || !ink || !shownInWorld(o)) return;
      const box = boxOf(o, ink);
      if (!box || box.right < rect.left || box.left > rect.right || box.bottom < rect.top || box.top > rect.bottom) return;
      const tap = hit && boxOf(hit, { x: 0, y: 0 });
      const reason = ink.kind === "sign" ? this.visuals.get(id)?.reasonText : undefined;
      out.push({ id, text: ink.text, lines: ink.lines, kind: ink.kind, font: (box.bottom - box.top) * ink.font, box, ...(tap && { hit: tap }), ...(reason && { reason }) });
    };
    for (const [id, v] of this.visuals) {
      // (A plate that gives way is not read there.)
      if (!v.plateYields) add(id, v.label);
      if (v.body instanceof THREE.Sprite) add(id, v.body, v.hit);
      add(id, v.reason);
    }
    for (const [id, w] of this.widgets) add(id, w.sprite);
    return out;
  }

  // Where a label's ink (its picture less the margins `ink` says) shows on
  // `rect` (window or drawing coordinates), into `box`; false when a corner
  // lies behind the camera.
  private screenBox(o: THREE.Object3D, ink: { x: number; y: number }, rect: { left: number; top: number; width: number; height: number }, box: Box): boolean {
    o.updateWorldMatrix(true, false);
    const right = corner.right.setFromMatrixColumn(this.camera.matrixWorld, 0);
    const up = corner.up.setFromMatrixColumn(this.camera.matrixWorld, 1);
    box.left = box.top = Infinity;
    box.right = box.bottom = -Infinity;
    const sprite = o instanceof THREE.Sprite;
    if (sprite) {
      corner.centre.setFromMatrixPosition(o.matrixWorld);
      corner.scale.setFromMatrixScale(o.matrixWorld);
    } else {
      // A label painted on a face: its plane's own size.
      const geometry = (o as THREE.Mesh).geometry;
      if (!geometry.boundingBox) geometry.computeBoundingBox();
      geometry.boundingBox!.getSize(corner.scale);
    }
    for (let k = 0; k < 4; k++) {
      const a = (k & 1 ? 1 : -1) * (0.5 - ink.x);
      const b = (k & 2 ? 1 : -1) * (0.5 - ink.y);
      const c = corner.at;
      if (sprite) {
        // A sprite is drawn around its anchor (`center`), not always its middle.
        const anchor = o.center;
        c.copy(corner.centre).addScaledVector(right, (a + 0.5 - anchor.x) * corner.scale.x).addScaledVector(up, (b + 0.5 - anchor.y) * corner.scale.y);
      } else c.set(a * corner.scale.x, b * corner.scale.y, 0).applyMatrix4(o.matrixWorld);
      c.project(this.camera);
      if (c.z > 1 || c.z < -1) return false;
      const x = rect.left + ((c.x + 1) / 2) * rect.width;
      const y = rect.top + ((1 - c.y) / 2) * rect.height;
      box.left = Math.min(box.left, x);
      box.right = Math.max(box.right, x);
      box.top = Math.min(box.top, y);
      box.bottom = Math.max(box.bottom, y);
    }
    return true;
  }

  // A name plate that a sign, a sign's reason or a world text of something
  // else lies over on the screen gives way: it fades out until it is clear
  // again. Labels laid out for a phone meet at some pans and toward a
  // desktop's sides; there the control is what the player needs, and the
  // name reads again a drag later. What is on its way somewhere (a truck on
  // the road, its signs and texts) neither gives way nor is given way to: it
  // passes, and the plates it passes would blink. Looked at a few times a
  // second (or at once: `now`); the plates on their way fade a step each
  // frame (`dt`).
  private giveWay(now: boolean, dt = 0): void {
    const t = performance.now();
    if (now || t - this.gaveWayAt >= GIVE_WAY_EVERY) {
      this.gaveWayAt = t;
      // (The drawing's size as last laid out: asking the page for it would
      // lay the page out again here.)
      const size = this.renderer.getSize(drawn);
      const rect = { left: 0, top: 0, width: size.x, height: size.y };
      const covers = this.covers;
      let n = 0;
      const cover = (id: number, o: THREE.Object3D | undefined) => {
        const ink = o?.userData.ink as Ink | undefined;
        if (!o || !ink || !o.visible) return;
        if (n === covers.length) covers.push({ id, box: { left: 0, top: 0, right: 0, bottom: 0 } });
        const c = covers[n];
        if (!this.screenBox(o, ink, rect, c.box) || c.box.right < 0 || c.box.left > rect.width || c.box.bottom < 0 || c.box.top > rect.height) return;
        c.id = id;
        n++;
      };
      for (const [id, v] of this.visuals) {
        // (Most drawn things, the products and the customers, wear no text.)
        if (!v.reason && !(v.body instanceof THREE.Sprite) && !(v.label instanceof THREE.Sprite)) continue;
        if (!v.group.visible || travels(v.group, v.target) || !this.inView(v)) continue;
        if (v.body instanceof THREE.Sprite) cover(id, v.body);
        cover(id, v.reason);
        if (v.label instanceof THREE.Sprite) cover(id, v.label);
      }
      for (const [id, w] of this.widgets) if (w.sprite.visible && !travels(w.sprite, w.target)) cover(id, w.sprite);
      const plate = this.plateBox;
      for (const [id, v] of this.visuals) {
        const ink = v.label?.userData.ink as Ink | undefined;
        if (ink?.kind !== "name") continue;
        let yields = false;
        if (v.group.visible && !travels(v.group, v.target) && this.inView(v) && this.screenBox(v.label!, ink, rect, plate))
          for (let k = 0; k < n && !yields; k++) {
            const c = covers[k].box;
            yields = plate.left < c.right - 1 && c.left < plate.right - 1 && plate.top < c.bottom - 1 && c.top < plate.bottom - 1 && !this.related(id, covers[k].id);
          }
        if (yields !== v.plateYields) {
          v.plateYields = yields;
          this.fading.add(id);
        }
      }
    }
    for (const id of this.fading) {
      const v = this.visuals.get(id);
      const label = v?.label as THREE.Mesh | undefined;
      if (!v || !label) {
        this.fading.delete(id);
        continue;
      }
      const to = v.plateYields ? 0 : 1;
      const step = clock.still || this.calm ? 1 : PLATE_FADE * dt;
      v.plateShown = v.plateShown < to ? Math.min(to, v.plateShown + step) : Math.max(to, v.plateShown - step);
      (label.material as THREE.Material).opacity = v.plateShown;
      // Out of the way, it is not drawn at all.
      label.visible = v.plateShown > 0;
      if (v.plateShown === to) this.fading.delete(id);
    }
  }

  private readonly covers: { id: number; box: Box }[] = [];
  private readonly plateBox: Box = { left: 0, top: 0, right: 0, bottom: 0 };

  // Whether one object is the other's or the other is its (an object's own
  // signs and texts are part of how it reads).
  private related(a: number, b: number): boolean {
    return this.within(a, b) || this.within(b, a);
  }

  private within(id: number, ancestor: number): boolean {
    for (let x: number | null | undefined = id; x !== null && x !== undefined; x = this.model.get(x)?.state.parent) if (x === ancestor) return true;
    return false;
  }

  // Each sign's tap area: the sign, grown where it is drawn smaller than a
  // finger (far from the camera, on a small screen).
  private fitTapAreas(rect: DOMRect): void {
    const forward = new THREE.Vector3();
    this.camera.getWorldDirection(forward);
    const at = new THREE.Vector3();
    const scale = new THREE.Vector3();
    const pixelsAtOne = rect.height / (2 * Math.tan((this.camera.fov * DEG) / 2));
    for (const v of this.visuals.values()) {
      if (!v.hit || !v.body) continue;
      v.group.updateWorldMatrix(true, false);
      at.setFromMatrixPosition(v.group.matrixWorld).sub(this.camera.position);
      const depth = at.dot(forward);
      if (depth <= 0) continue;
      const least = (TAP_TARGET * depth) / pixelsAtOne;
      scale.setFromMatrixScale(v.group.matrixWorld);
      const [w, h] = [v.body.scale.x * scale.x, v.body.scale.y * scale.y];
      v.hit.scale.set(Math.max(w, least) / (scale.x || 1), Math.max(h, least) / (scale.y || 1), 1);
      // Grown around the sign's middle.
      const body = v.body as THREE.Sprite;
      v.hit.center.set(0.5, 0.5);
      v.hit.position.set(((0.5 - body.center.x) * v.body.scale.x), ((0.5 - body.center.y) * v.body.scale.y), 0);
    }
  }

  // The tap areas stand where their things are drawn now.
  private placeTaps(): void {
    for (const id of this.proxiesOwed) this.updateProxy(id);
    this.proxiesOwed.clear();
    for (const v of this.visuals.values()) {
      if (!v.taps) continue;
      v.taps.position.copy(v.group.position);
      v.taps.quaternion.copy(v.group.quaternion);
      v.taps.scale.copy(v.group.scale);
      v.taps.visible = v.group.visible;
    }
    updatePlacements(this.taps);
  }

  // Whether a change of the tree brought a camera, took one away or
  // changed one (a camera's own change in a delta that leaves the tree as
  // it is is followed where it stands, as before). Customers and products
  // come and go all the time; the tree is not gone over for a camera then.
  private camerasChanged(changes: Changes): boolean {
    if (!changes.structure) return false;
    let changed = false;
    for (const id of changes.removed) if (this.cameras.delete(id)) changed = true;
    for (const id of changes.touched) {
      if (this.cameras.has(id)) changed = true;
      else if (this.model.component(id, "Camera")) {
        this.cameras.add(id);
        changed = true;
      }
    }
    return changed;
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

  // `jump`: there at once (the lens changed), not followed to.
  private placeCamera(jump = false): void {
    if (this.cameraId === undefined) return;
    const c = this.model.component(this.cameraId, "Camera");
    this.camera.rotation.copy(eulerOf(this.model.get(this.cameraId)!.state.rotation));
    const at = toThree(this.model.worldPosition(this.cameraId));
    const fov = field(c, "fieldOfView", 60);
    const half = (fov * DEG) / 2;
    const narrow = Math.min(half, Math.atan(Math.tan(WIDEST_HALF_VIEW) / this.camera.aspect));
    // Back along the line of sight from the floor it looks at, as far as the
    // narrower lens asks.
    const forward = new THREE.Vector3(0, 0, -1).applyQuaternion(this.camera.quaternion);
    const reach = forward.y < -0.05 ? (this.floorY - at.y) / forward.y : 20;
    const back = reach * (Math.tan(half) / Math.tan(narrow) - 1);
    this.cameraTarget.position.copy(at).addScaledVector(forward, -back);
    if (jump || !this.cameraTarget.placed || clock.still) this.camera.position.copy(this.cameraTarget.position);
    this.cameraTarget.placed = true;
    this.camera.fov = (2 * narrow) / DEG;
    const drop = LENS_DROP * (1 - Math.tan(narrow) / Math.tan(half));
    if (drop > 0) this.camera.setViewOffset(this.camera.aspect, 1, 0, -drop, this.camera.aspect, 1);
    else this.camera.clearViewOffset();
    const fog = this.scene.fog as THREE.Fog;
    fog.near = FOG_NEAR + back;
    fog.far = FOG_FAR + back;
    this.camera.near = Math.max(0.01, field(c, "nearClip", 0.3));
    this.camera.updateProjectionMatrix();
    // (The page's layout is not asked: that would lay it out again at once.)
    this.particles.resize(this.heightPx || window.innerHeight, this.camera.fov);
  }

  // `now`: built even while it does not show.
  private updateVisual(id: number, now = false): void {
    const node = this.model.get(id);
    const view = this.model.component(id, "View");
    if (!node || !view) {
      this.dropVisual(id);
      return;
    }
    const shown = view.enabled && this.model.activeInHierarchy(id);
    const material = this.model.component(id, "MaterialView");
    let visual = this.visuals.get(id);
    // Not built, and not to be built yet (a product's other looks, hidden
    // until its stage comes): nothing to compare.
    if (!visual && !now && this.later(id, shown, field<number[]>(view, "size", [1, 1, 1]))) return;
    // Components the delta left alone are the ones drawn already.
    if (!visual || visual.seen !== node.state.components) {
      const signature = JSON.stringify([view.fields, material?.fields.texture ?? null]);
      if (!visual || visual.signature !== signature) {
        this.dropVisual(id);
        if (!now && this.later(id, shown, field<number[]>(view, "size", [1, 1, 1]))) return;
        visual = this.build(id, view, material);
        this.visuals.set(id, visual);
      }
      visual.seen = node.state.components;
    }
    visual.animator = this.model.component(id, "Animator");
    visual.look = material;
    if (visual.stripes && material) {
      const offset = field<number[]>(material, "textureOffset", [0, 0]);
      visual.stripes.offset.set(offset[0], offset[1]);
    }
    const wasVisible = visual.group.visible;
    visual.group.visible = shown;
    if (wasVisible !== shown && standsStill(visual.kind)) this.boundsDirty = true;
    if (!wasVisible && visual.group.visible) visual.placed = false;
    this.dimIfLocked(id, visual.body, visual.reasonText !== "");
    visual.target.copy(toThree(this.model.worldPosition(id)));
    if (!visual.placed) visual.group.position.copy(visual.target);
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
    const term = field(view, "term", "");
    const node = this.model.get(id)!;
    const visual: Visual = {
      group,
      signature: "",
      baseScale: new THREE.Vector3(1, 1, 1),
      target: new THREE.Vector3(),
      placed: false,
      speed: 0,
      heading: undefined,
      trigger: "",
      triggerAt: 0,
      badge: false,
      reach: 1,
      reasonText: "",
      shookAt: -Infinity,
      plateYields: false,
      plateShown: 1,
    };
    visual.signature = JSON.stringify([view.fields, material?.fields.texture ?? null]);
    const rgb = new THREE.Color(`rgb(${color.r}, ${color.g}, ${color.b})`);
    const dims: [number, number, number] = [size[0] ?? 1, size[1] ?? 1, size[2] ?? 1];
    visual.reach = Math.hypot(...dims) / 2;
    const kind = this.kindOf(id);
    visual.kind = kind;
    if (standsStill(kind)) this.boundsDirty = true;
    const model = kind ? buildModel(kind, dims, rgb, id) : undefined;

    if (shape === "billboard" && label) {
      // A control standing in the world: a chunky button with its icon. A
      // milestone slot's "+" says what it buys; its sign grows to the left,
      // away from the count and price beside it.
      const caption = milestoneCaption(this.model.path(id));
      const fill = sprite ? tint(spriteColor(sprite), color) : color;
      const body = new THREE.Sprite(new THREE.SpriteMaterial({ transparent: true, depthTest: false }));
      body.renderOrder = 15;
      body.userData.sign = {
        text: caption ? `${caption} ${label}` : label,
        term,
        color: `#${new THREE.Color(`rgb(${Math.round(fill.r)}, ${Math.round(fill.g)}, ${Math.round(fill.b)})`).getHexString()}`,
        size: [size[0] || 1, size[1] || 1],
        leftward: caption !== "",
      };
      this.drawSign(body);
      this.signBuilt = true;
      // The whole sign is what a finger aims at, and at least a finger's breadth.
      body.userData.ink = { text: label, lines: 1, x: 0, y: 0, kind: "sign", font: body.userData.font };
      visual.body = body;
      visual.hit = new THREE.Sprite(hitSpriteMaterial);
      visual.hit.userData.id = id;
      visual.taps = new THREE.Group();
      visual.taps.add(visual.hit);
    } else if (shape === "billboard") {
      const fill = sprite ? tint(spriteColor(sprite), color) : color;
      const image = textTexture(sprite ? " " : "", "#2b2233", fill.a > 0 ? css(fill) : null);
      const body = new THREE.Sprite(new THREE.SpriteMaterial({ map: image.texture, transparent: true }));
      body.scale.set(size[0] || 1, size[1] || 1, 1);
      visual.body = body;
    } else if (node.state.name === "Mark" && shape === "sphere") {
      // The badge on what the player can afford: a red disc that pulses.
      const image = badgeSign(label);
      const body = new THREE.Sprite(new THREE.SpriteMaterial({ map: image.texture, transparent: true, depthTest: false }));
      body.renderOrder = 16;
      const d = Math.max(0.45, size[0] * 1.4);
      body.scale.set(d, d, 1);
      visual.body = body;
      visual.badge = true;
    } else if (model) {
      // A modelled object: the model draws, an unseen box of the View's
      // size takes the taps.
      visual.model = model;
      group.add(model.root);
      if (model.instanced) {
        const releases = [model.instanced].flat().map((look) => this.batches.add(look));
        visual.release = () => releases.forEach((release) => release());
      }
      const hit = new THREE.Mesh(shapes[shape as keyof typeof shapes] ?? shapes.box, hitMaterial);
      hit.scale.set(dims[0], shape === "plane" ? 1 : dims[1], dims[2]);
      visual.body = hit;
      visual.taps = new THREE.Group();
      visual.taps.add(hit);
      if (label && !model.signed) {
        visual.label = shape === "box" ? this.plate(label, dims, rgb, kind ?? "") : this.floatingLabel(label, shape, dims);
        group.add(visual.label);
      }
    } else {
      const geometry = shapes[shape as keyof typeof shapes] ?? shapes.box;
      const params: THREE.MeshStandardMaterialParameters = {
        color: rgb,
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
      body.castShadow = body.receiveShadow = true;
      body.scale.set(size[0] ?? 1, shape === "plane" ? 1 : (size[1] ?? 1), size[2] ?? 1);
      visual.body = body;
      if (label && shape === "box") {
        visual.label = this.decal(label, size);
        group.add(visual.label);
      } else if (label) {
        visual.label = this.floatingLabel(label, shape, dims);
        group.add(visual.label);
      }
    }
    visual.body!.userData.id = id;
    group.userData.owner = id;
    if (!visual.body!.parent) group.add(visual.body!);
    this.scene.add(group);
    this.shadows.watch(group);
    if (visual.taps) this.taps.add(visual.taps);
    return visual;
  }

  private floatingLabel(label: string, shape: string, size: [number, number, number]): THREE.Sprite {
    const image = textTexture(label, "#2b2233", null);
    const sprite3 = new THREE.Sprite(new THREE.SpriteMaterial({ map: image.texture, transparent: true, depthTest: false }));
    sprite3.scale.set(LABEL_HEIGHT * image.aspect, LABEL_HEIGHT, 1);
    sprite3.position.set(0, (shape === "plane" ? 0 : size[1] / 2) + LABEL_HEIGHT * 0.8, 0);
    sprite3.renderOrder = 10;
    sprite3.userData.ink = inkOf(label, image);
    return sprite3;
  }

  // A modelled box's name on a plate: on its front (the side the camera
  // looks at), or on its top when it lies flat.
  private plate(label: string, size: [number, number, number], color: THREE.Color, kind: string): THREE.Mesh {
    const [w, h, d] = size;
    const image = namePlate(label, `#${color.getHexString()}`);
    const flat = h < 0.5 * Math.min(w, d);
    // A plate may stand out past a narrow object's sides, to stay readable.
    const faceW = Math.max(w * 1.3, 2.1);
    const plateH = Math.min(flat ? d * 0.2 : Math.max(h * 0.45, 0.5), 0.62, faceW / image.aspect);
    const mesh = new THREE.Mesh(
      new THREE.PlaneGeometry(plateH * image.aspect, plateH),
      new THREE.MeshBasicMaterial({ map: image.texture, transparent: true, toneMapped: false }),
    );
    mesh.userData.ink = { text: label, lines: 1, x: 0, y: 0, kind: "name", font: image.font };
    if (flat) {
      mesh.rotation.x = -Math.PI / 2;
      mesh.position.set(0, h / 2 + 0.02, d * 0.25);
      return mesh;
    }
    if (kind === "truck") {
      mesh.position.set(-w * 0.12, h * 0.02, d / 2 + 0.03);
    } else if (kind === "machine") {
      // Above the oven's window, clear of what stands on the platform.
      mesh.position.set(0, h * 0.3, d / 2 + 0.03);
    } else if (kind === "cutter") {
      // On the frame's left leg: the next line's milestone signs reach
      // towards its right one.
      mesh.position.set(-w * 0.3, h / 2 - plateH * 0.5, d / 2 + 0.03);
    } else {
      mesh.position.set(0, -h / 2 + plateH * 0.5 + h * 0.06, d / 2 + 0.03);
    }
    // Leaning back, its face turned up to the camera, and out far enough
    // that its top edge stays in front of the face.
    mesh.rotation.x = -PLATE_LEAN;
    mesh.position.z += (plateH / 2) * Math.sin(PLATE_LEAN);
    return mesh;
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

  // A control that may not be pressed, or that says why it cannot be used
  // now, shows faded.
  private dimIfLocked(id: number, body: THREE.Object3D | undefined, held = false): void {
    const button = this.model.component(id, "Button");
    if (!button || !body) return;
    const m = (body as THREE.Mesh).material as THREE.Material;
    const locked = !(button.enabled && field(button, "interactable", true));
    m.transparent = true;
    // One that says why (its tag is what stands out) stays readable by it.
    m.opacity = held ? 0.7 : locked ? 0.45 : 1;
  }

  // Each sign's reason, looked at again a few times a second (or at once
  // when the scene's tree changed): a tag drawn anew when it says something
  // else, the sign faded while it has one.
  private updateReasons(now: boolean): void {
    const t = performance.now();
    if (!this.reasons || (!now && t - this.reasonsAt < REASONS_EVERY)) return;
    this.reasonsAt = t;
    this.signBuilt = false;
    for (const [id, v] of this.visuals) {
      if (!v.hit || !(v.body instanceof THREE.Sprite)) continue;
      const path = this.model.path(id);
      const d = v.group.visible ? this.reasons.sign(path) : undefined;
      const text = d?.reason ?? "";
      if (text === v.reasonText) continue;
      this.dropReason(v);
      v.reasonText = text;
      // A tag at the sign's edge; a sign with little room round it (a
      // milestone slot's, its count and price beside it) the brief reason.
      if (text) v.reason = this.reasonSprite(id, path, v.body, (v.body.userData.sign?.leftward && d?.brief) || text, d?.missing);
      this.dimIfLocked(id, v.body, text !== "");
    }
  }

  // A sign's picture: the button with its caption.
  private drawSign(body: THREE.Sprite): void {
    const sign = body.userData.sign as { text: string; term: string; color: string; size: [number, number]; leftward: boolean };
    const image = buttonSign(sign.text, sign.term, sign.color);
    body.material.map?.dispose();
    body.material.map = image.texture;
    body.material.needsUpdate = true;
    const h = sign.size[1] * SIGN_HEIGHT;
    const w = Math.max(sign.size[0], h * image.aspect * 0.85);
    body.scale.set(w, h, 1);
    // A milestone slot's sign grows to the left, away from the count and
    // price beside it.
    if (sign.leftward) body.center.set(1 - sign.size[0] / 2 / w, 0.5);
    body.userData.font = image.font;
  }

  // The tag on a sign's edge, its middle over the sign's: on the top edge,
  // or the bottom one when the sign's price stands above it. A milestone
  // slot's on its top edge too, its right end at the sign's (the slot's
  // count stands to the right; under the panel's bottom row, the line
  // before's manager).
  private reasonSprite(id: number, path: string, body: THREE.Sprite, text: string, missing: string | undefined): THREE.Sprite {
    const image = reasonTag(text, missing);
    const tag = new THREE.Sprite(new THREE.SpriteMaterial({ map: image.texture, transparent: true, depthTest: false }));
    tag.renderOrder = (body.renderOrder || 15) + 1;
    const [w, h] = [body.scale.x, body.scale.y];
    const signFont = ((body.userData.ink as Ink | undefined)?.font ?? 0.5) * h;
    const th = Math.min(signFont * REASON_FONT, REASON_FONT_MOST) / image.font;
    const tw = th * image.aspect;
    tag.scale.set(tw, th, 1);
    const priceId = this.model.find(signPrice(path) ?? "");
    const leftward = body.userData.sign?.leftward === true;
    const below = priceId !== undefined && this.model.worldPosition(priceId)[1] > this.model.worldPosition(id)[1] + 0.1;
    const edge = h / 2 - REASON_OVERLAP * th;
    const x = leftward ? 1 - ((1 - body.center.x) * w) / tw : 0.5 - ((0.5 - body.center.x) * w) / tw;
    tag.center.set(x, below ? 1 + edge / th : -edge / th);
    tag.userData.ink = { text, lines: 1, x: 0, y: 0, kind: "reason", font: image.font };
    this.visuals.get(id)!.group.add(tag);
    return tag;
  }

  private dropReason(v: Visual): void {
    if (!v.reason) return;
    v.reason.removeFromParent();
    v.reason.material.map?.dispose();
    v.reason.material.dispose();
    v.reason = undefined;
  }

  // A press that lands on a sign: one that cannot be used now shakes, its
  // reason on it (the press still goes to the game, which decides and says why).
  pressed(id: number): void {
    const v = this.visuals.get(id);
    if (!v || this.calm) return;
    const button = this.model.component(id, "Button");
    const locked = button !== undefined && !(button.enabled && field(button, "interactable", true));
    if (v.reasonText || locked) v.shookAt = performance.now();
  }

  // The sign and its tag swing side to side while a refused press shakes them.
  private shake(v: Visual): void {
    const age = (performance.now() - v.shookAt) / SHAKE_MS;
    const x = age < 1 ? Math.sin(age * Math.PI * 6) * SHAKE * (1 - age) : 0;
    if (v.body) v.body.position.x = x;
    if (v.reason) v.reason.position.x = x;
    if (age >= 1) v.shookAt = -Infinity;
  }

  private updateWidget(id: number, now = false): void {
    const text = this.model.component(id, "Text");
    const image = this.model.component(id, "Image");
    if ((!text && !image) || this.model.component(id, "ScreenPlacement")) {
      this.dropWidget(id);
      return;
    }
    const shown = this.model.activeInHierarchy(id) && (text?.enabled === true || image?.enabled === true);
    const components = this.model.get(id)!.state.components;
    let w = this.widgets.get(id);
    const signature = w?.seen === components ? w.signature : JSON.stringify([text?.fields, text?.enabled, image?.fields, image?.enabled]);
    const look = widgetLook(text, image);
    if (!w || w.look !== look) {
      this.dropWidget(id);
      if (!now && this.later(id, shown, [1, 1, 1])) return;
      w = this.buildWidget(id, text, image);
      w.look = look;
      w.signature = signature;
      this.widgets.set(id, w);
    } else if (w.signature !== signature) {
      // The same kind of picture with new contents (a count, a bar that
      // fills): drawn again on its own canvas, not built anew.
      const before = w.sprite.userData.ink?.text;
      this.paintWidget(w, text, image);
      w.signature = signature;
      // A label with a new text pops, as a new label does.
      if (w.sprite.userData.ink?.text !== before) w.born = clock.t;
    }
    w.seen = components;
    const s = this.model.worldScale(id);
    w.target.copy(toThree(this.model.worldPosition(id)));
    if (!w.sprite.visible && shown) w.placed = false;
    if (!w.placed) (w.model ? w.model.root : w.sprite).position.copy(w.target);
    w.sprite.scale.set(w.sprite.userData.width * s[0], w.sprite.userData.height * s[1], 1);
    w.sprite.userData.pop = undefined;
    // A stage picture that a model draws stays unseen (but still placed).
    const staged = STAGE_PICTURE.exec(image ? field(image, "sprite", "") : "");
    if (staged && w.model) w.stage = Number(staged[2]);
    const drawnByModel = image !== undefined && this.modelDraws(id, field(image, "sprite", ""));
    w.sprite.visible = shown && !drawnByModel;
    if (w.model) w.model.root.visible = shown;
    this.dimIfLocked(id, w.sprite);
  }

  // Whether a picture is a stage that a model shows instead of the sprite:
  // a pile's boxes (its storage's model), the shop's shelves (a model of
  // their own).
  private modelDraws(id: number, sprite: string): boolean {
    const staged = STAGE_PICTURE.exec(sprite);
    return staged !== null && (staged[1] === "shelf" || this.parentModelled(id));
  }

  private parentModelled(id: number): boolean {
    const parent = this.model.get(id)?.state.parent;
    return parent !== null && parent !== undefined && this.kindOf(parent) !== undefined;
  }

  private buildWidget(id: number, text: ComponentState | undefined, image: ComponentState | undefined): Widget {
    const canvas = this.canvases.pop() ?? document.createElement("canvas");
    const material = new THREE.SpriteMaterial({ transparent: true, depthTest: false });
    const s = new THREE.Sprite(material);
    s.renderOrder = 20;
    s.userData = { id, width: 1, height: 1 };
    this.scene.add(s);
    const w: Widget = { sprite: s, canvas, look: "", signature: "", target: new THREE.Vector3(), placed: false, born: clock.t, stage: -1 };
    this.paintWidget(w, text, image);
    const sprite = image ? field(image, "sprite", "") : "";
    // The shop's stock picture is drawn as shelves that fill.
    const staged = STAGE_PICTURE.exec(sprite);
    if (staged && staged[1] === "shelf") {
      w.model = mainStorage([2.6, 1.9, 1.0], new THREE.Color(PALETTE_SHELF));
      this.scene.add(w.model.root);
      this.shadows.watch(w.model.root);
    }
    return w;
  }

  // Draws a world text or picture on its widget's canvas: a text (on its
  // picture's colour when both show), the picture the sprite names, or a
  // plain tile filled as far as the image is.
  private paintWidget(w: Widget, text: ComponentState | undefined, image: ComponentState | undefined): void {
    const material = w.sprite.material;
    const content = text ? field(text, "text", "") : "";
    const sprite = image ? field(image, "sprite", "") : "";
    const picture = image ? tint(sprite ? spriteColor(sprite) : { r: 255, g: 255, b: 255, a: 255 }, parseColor(image.fields.color)) : null;
    if (text && content.length > 0) {
      // A text: its picture is shared with every label that says the same.
      const color = cssColor(field(text, "color", "#000000FF")) ?? "#000";
      const taken = this.labelPictures.take(content, color, picture && image?.enabled ? css(picture) : null);
      if (w.text !== undefined) this.labelPictures.release(w.text);
      w.text = taken.key;
      w.drawn = undefined;
      const drawn = taken.image;
      if (material.map !== drawn.texture) {
        if (material.map && !material.map.userData.shared) material.map.dispose();
        material.map = drawn.texture;
        material.needsUpdate = true;
      }
      const height = (drawn.pixelHeight / 64) * field(text, "fontSize", 36) * WORLD_FONT;
      Object.assign(w.sprite.userData, { width: height * drawn.aspect, height, ink: inkOf(content, drawn) });
      return;
    }
    // Anything else is drawn on the label's own canvas.
    if (w.text !== undefined) {
      this.labelPictures.release(w.text);
      w.text = undefined;
    }
    // (But a stage picture that a model shows is never seen.)
    if (picture && this.modelDraws(w.sprite.userData.id, sprite)) {
      Object.assign(w.sprite.userData, { width: 1, height: 1, ink: undefined });
      return;
    }
    const own = material.map && !material.map.userData.shared ? (material.map as THREE.CanvasTexture) : null;
    // A bar that fills is drawn again when it has filled by another
    // FILL_STEPS-th (a checkout's timer bar fills with every frame of the game).
    const fill = picture ? Math.round(Math.max(0, Math.min(1, field(image, "fillAmount", 1))) * FILL_STEPS) / FILL_STEPS : 1;
    const drawn = picture ? JSON.stringify([sprite, css(picture), fill]) : undefined;
    if (own && drawn !== undefined && w.drawn === drawn) return;
    w.drawn = drawn;
    const { width: oldW, height: oldH } = w.canvas;
    let texture = own ?? labelTexture(w.canvas);
    let width = 1;
    let height = 1;
    if (picture) {
      if (!drawSprite(w.canvas, texture, sprite, fill)) drawPicture(w.canvas, css(picture), fill);
    } else {
      drawText(w.canvas, " ", "#000", null);
      width = height = 0.01;
    }
    // The texture's storage keeps the size it was first given: a canvas of
    // a new size takes a new texture.
    if (own && (w.canvas.width !== oldW || w.canvas.height !== oldH)) {
      const fresh = labelTexture(w.canvas);
      texture.dispose();
      texture = fresh;
      // A picture still loading draws on the new texture.
      if (picture) drawSprite(w.canvas, texture, sprite, fill);
    }
    texture.needsUpdate = true;
    if (material.map !== texture) {
      material.map = texture;
      material.needsUpdate = true;
    }
    Object.assign(w.sprite.userData, { width, height, ink: undefined });
  }

  private dropWidget(id: number): void {
    const w = this.widgets.get(id);
    if (!w) return;
    this.scene.remove(w.sprite);
    if (w.text !== undefined) this.labelPictures.release(w.text);
    else w.sprite.material.map?.dispose();
    w.sprite.material.dispose();
    // Its canvas serves the next label's picture (a new canvas's drawing
    // context costs more than drawing on it).
    if (this.canvases.length < CANVAS_POOL) {
      forgetSprite(w.canvas);
      this.canvases.push(w.canvas);
    }
    if (w.model) {
      this.scene.remove(w.model.root);
      this.shadows.forget(w.model.root);
      disposeModel(w.model.root);
    }
    this.widgets.delete(id);
  }

  private dropVisual(id: number): void {
    const v = this.visuals.get(id);
    if (!v) return;
    if (standsStill(v.kind)) this.boundsDirty = true;
    this.scene.remove(v.group);
    this.shadows.forget(v.group);
    v.taps?.removeFromParent();
    this.dropReason(v);
    v.release?.();
    if (v.model) disposeModel(v.model.root);
    for (const o of [v.body, v.label]) {
      if (!o || o.material === hitMaterial) continue;
      const m = o.material as THREE.Material & { map?: THREE.Texture | null };
      // (A shared picture stays: other things show it.)
      if (!m.map?.userData.shared) m.map?.dispose();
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
      this.taps.add(proxy);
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
    this.taps.remove(p);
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

  // What an effect gives off: its object's View label (an emoji) if it has
  // one, else dots of its colour; an upgrade's burst is confetti.
  private particleLook(id: number): Look {
    const cached = this.looks.get(id);
    if (cached) return cached;
    const view = this.model.component(id, "View");
    const label = field(view, "label", "");
    let look: Look;
    if (label) {
      look = { key: `label:${label}`, texture: () => textTexture(label, "#2b2233", null).texture, gravity: 1.5 };
    } else {
      const color = view ? parseColor(view.fields.color) : spriteColor(this.model.get(id)?.state.name ?? "");
      const tint = `rgb(${Math.round(color.r)}, ${Math.round(color.g)}, ${Math.round(color.b)})`;
      look = { key: "dot", texture: () => dotTexture("#ffffff"), tint, gravity: 2.5 };
    }
    this.looks.set(id, look);
    return look;
  }

  private emit(id: number, n: number): void {
    if (this.calm) return;
    const at = toThree(this.model.worldPosition(id));
    const name = this.model.get(id)?.state.name ?? "";
    if (name === "Upgrade") {
      for (const look of CONFETTI) this.particles.burst(look, at, Math.ceil(n / CONFETTI.length), 0.22, 3.2, 4);
      this.particles.burst(SPARK_LOOK, at, Math.ceil(n / 3), 0.5, 2, 2.5);
      return;
    }
    this.particles.burst(this.particleLook(id), at, n, 0.3, 1.6, 2.2);
  }

  private animateParticles(dt: number): void {
    for (const [id, owed] of this.emitters) {
      const rate = field(this.model.component(id, "ParticleSystem"), "emissionRate", 10);
      let due = owed + rate * dt;
      const n = Math.floor(due);
      if (n > 0) this.emit(id, n);
      this.emitters.set(id, due - n);
    }
    this.particles.update(dt);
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
      if (v.badge) continue;
      let f = 1;
      for (let a: number | null = id; a !== null; a = this.model.get(a)?.state.parent ?? null) f *= factors.get(a) ?? 1;
      v.group.scale.copy(v.baseScale).multiplyScalar(f);
    }
  }
}
