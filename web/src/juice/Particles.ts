import * as THREE from "three";

const CAPACITY = 512;

const vertex = /* glsl */ `
attribute float size;
attribute float alpha;
attribute vec3 tint;
varying float vAlpha;
varying vec3 vTint;
uniform float scale;
void main() {
  vAlpha = alpha;
  vTint = tint;
  vec4 mv = modelViewMatrix * vec4(position, 1.0);
  gl_PointSize = size * scale / -mv.z;
  gl_Position = projectionMatrix * mv;
}`;

const fragment = /* glsl */ `
uniform sampler2D map;
varying float vAlpha;
varying vec3 vTint;
void main() {
  vec4 c = texture2D(map, vec2(gl_PointCoord.x, 1.0 - gl_PointCoord.y));
  gl_FragColor = vec4(c.rgb * vTint, c.a * vAlpha);
  if (gl_FragColor.a < 0.01) discard;
}`;

interface Particle {
  alive: boolean;
  p: THREE.Vector3;
  v: THREE.Vector3;
  age: number;
  life: number;
  size: number;
  spin: number;
  tint: THREE.Color;
}

// One kind of particle (a look: a picture) drawn as points in a single draw
// call, each particle in its own tint; bursts and looping emitters share the
// pool, so confetti of five colours or dots of any colour cost one call.
class Field {
  readonly points: THREE.Points;
  private readonly particles: Particle[] = [];
  private readonly positions = new Float32Array(CAPACITY * 3);
  private readonly sizes = new Float32Array(CAPACITY);
  private readonly alphas = new Float32Array(CAPACITY);
  private readonly tints = new Float32Array(CAPACITY * 3);
  private readonly geometry = new THREE.BufferGeometry();
  private next = 0;
  private live = 0;

  constructor(
    texture: THREE.Texture,
    private readonly gravity: number,
    scale: number,
  ) {
    this.geometry.setAttribute("position", new THREE.BufferAttribute(this.positions, 3).setUsage(THREE.DynamicDrawUsage));
    this.geometry.setAttribute("size", new THREE.BufferAttribute(this.sizes, 1).setUsage(THREE.DynamicDrawUsage));
    this.geometry.setAttribute("alpha", new THREE.BufferAttribute(this.alphas, 1).setUsage(THREE.DynamicDrawUsage));
    this.geometry.setAttribute("tint", new THREE.BufferAttribute(this.tints, 3).setUsage(THREE.DynamicDrawUsage));
    this.geometry.setDrawRange(0, 0);
    const material = new THREE.ShaderMaterial({
      uniforms: { map: { value: texture }, scale: { value: scale } },
      vertexShader: vertex,
      fragmentShader: fragment,
      transparent: true,
      depthWrite: false,
    });
    this.points = new THREE.Points(this.geometry, material);
    this.points.frustumCulled = false;
    this.points.renderOrder = 30;
    for (let i = 0; i < CAPACITY; ++i)
      this.particles.push({ alive: false, p: new THREE.Vector3(), v: new THREE.Vector3(), age: 0, life: 1, size: 1, spin: 0, tint: new THREE.Color() });
  }

  get count(): number {
    return this.live;
  }

  setScale(scale: number): void {
    (this.points.material as THREE.ShaderMaterial).uniforms.scale.value = scale;
  }

  emit(at: THREE.Vector3, spread: number, up: number, size: number, tint: THREE.Color): void {
    const q = this.particles[this.next];
    q.tint.copy(tint);
    this.next = (this.next + 1) % CAPACITY;
    q.alive = true;
    q.p.copy(at);
    q.v.set((Math.random() - 0.5) * spread, up * (0.6 + Math.random() * 0.8), (Math.random() - 0.5) * spread);
    q.age = 0;
    q.life = 0.7 + Math.random() * 0.6;
    q.size = size * (0.7 + Math.random() * 0.6);
  }

  update(dt: number): void {
    let n = 0;
    for (const q of this.particles) {
      if (!q.alive) continue;
      q.age += dt;
      if (q.age >= q.life) {
        q.alive = false;
        continue;
      }
      q.v.y -= this.gravity * dt;
      q.p.addScaledVector(q.v, dt);
      const u = q.age / q.life;
      this.positions.set([q.p.x, q.p.y, q.p.z], n * 3);
      // Pops in, then shrinks and fades.
      this.sizes[n] = q.size * (u < 0.15 ? u / 0.15 : 1 - (u - 0.15) * 0.5);
      this.alphas[n] = u < 0.6 ? 1 : 1 - (u - 0.6) / 0.4;
      this.tints.set([q.tint.r, q.tint.g, q.tint.b], n * 3);
      ++n;
    }
    this.live = n;
    this.geometry.setDrawRange(0, n);
    // With none alive there is nothing to draw or to send.
    this.points.visible = n > 0;
    if (n === 0) return;
    for (const name of ["position", "size", "alpha", "tint"]) {
      const attribute = this.geometry.getAttribute(name) as THREE.BufferAttribute;
      attribute.clearUpdateRanges();
      attribute.addUpdateRange(0, n * attribute.itemSize);
      attribute.needsUpdate = true;
    }
  }

  dispose(): void {
    this.geometry.dispose();
    const material = this.points.material as THREE.ShaderMaterial;
    (material.uniforms.map.value as THREE.Texture).dispose();
    material.dispose();
  }
}

// Looks of one key share their field (its picture and gravity are the first
// one's); the tint is each particle's own.
export interface Look {
  key: string;
  texture: () => THREE.Texture;
  tint?: THREE.ColorRepresentation;
  gravity?: number;
}

// The scene's particle systems drawn as real particles: a field per look,
// made on first use.
export class Particles {
  private readonly fields = new Map<string, Field>();
  private scale = 400;
  private readonly tint = new THREE.Color();

  constructor(private readonly scene: THREE.Scene) {}

  // Point sizes are in world units; the scale turns them into pixels at a
  // distance of one unit.
  resize(heightPx: number, fovDeg: number): void {
    this.scale = heightPx / (2 * Math.tan((fovDeg * Math.PI) / 360));
    for (const f of this.fields.values()) f.setScale(this.scale);
  }

  burst(look: Look, at: THREE.Vector3, n: number, size = 0.35, spread = 2.2, up = 2.6): void {
    const field = this.field(look);
    const tint = this.tint.set(look.tint ?? "#ffffff");
    for (let i = 0; i < n; ++i) field.emit(at, spread, up, size, tint);
  }

  update(dt: number): void {
    for (const f of this.fields.values()) f.update(dt);
  }

  get count(): number {
    let n = 0;
    for (const f of this.fields.values()) n += f.count;
    return n;
  }

  clear(): void {
    for (const f of this.fields.values()) {
      this.scene.remove(f.points);
      f.dispose();
    }
    this.fields.clear();
  }

  private field(look: Look): Field {
    let f = this.fields.get(look.key);
    if (!f) {
      f = new Field(look.texture(), look.gravity ?? 3, this.scale);
      this.fields.set(look.key, f);
      this.scene.add(f.points);
    }
    return f;
  }
}
