import type { ComponentState, DeltaMessage, ObjectState, SceneMessage, Vec3 } from "./protocol";

export interface SceneNode {
  state: ObjectState;
  children: number[];
}

export interface Changes {
  // Objects whose own state changed or that are new, and every descendant
  // of theirs (a parent's move or hiding changes where and whether they
  // show) but those under a child that is inactive itself.
  touched: Set<number>;
  removed: number[];
  // The tree changed (objects made or removed): draw order is to be redone.
  structure: boolean;
}

// Where an object stands in the world, worked out as the engine does: the
// parent's world position plus the parent's world scale times the local
// position, the scales multiplied (rotations are each object's own, for
// display; they do not turn the children).
interface Placement {
  position: Vec3;
  scale: Vec3;
  // The scene's version it was worked out for.
  version: number;
}

// The scene as the server describes it: the tree, each object's state, and
// its world placement.
export class SceneModel {
  readonly nodes = new Map<number, SceneNode>();
  roots: number[] = [];
  // World placements, worked out again (in place: they are asked for
  // hundreds of times a frame, and new ones each change were garbage that
  // outlived the young generation) once the scene changed.
  private readonly placements = new Map<number, Placement>();
  private version = 0;
  // Paths looked up since the tree or a name last changed.
  private readonly paths = new Map<string, number | undefined>();

  reset(scene: SceneMessage): Changes {
    this.nodes.clear();
    this.roots = [];
    this.placements.clear();
    ++this.version;
    this.paths.clear();
    for (const o of scene.objects) this.insert(o);
    return { touched: new Set(this.nodes.keys()), removed: [], structure: true };
  }

  apply(delta: DeltaMessage): Changes {
    const changes: Changes = { touched: new Set(), removed: [], structure: false };
    ++this.version;
    for (const id of delta.removed ?? []) {
      if (this.remove(id, changes.removed)) changes.structure = true;
    }
    const roots: number[] = [];
    for (const change of delta.objects ?? []) {
      const node = this.nodes.get(change.id);
      if (node) {
        if (change.name !== undefined && change.name !== node.state.name) this.paths.clear();
        Object.assign(node.state, change);
      } else if (change.components !== undefined && change.name !== undefined) {
        this.insert(change as ObjectState);
        changes.structure = true;
      } else {
        continue;
      }
      roots.push(change.id);
    }
    for (const id of roots) this.collect(id, changes.touched);
    return changes;
  }

  get(id: number): SceneNode | undefined {
    return this.nodes.get(id);
  }

  component(id: number, type: string): ComponentState | undefined {
    return this.nodes.get(id)?.state.components.find((c) => c.type === type);
  }

  // Active itself and all its parents, and (heeding animations) not held
  // hidden by an animation state (a popup at rest): what is drawn and takes
  // input.
  activeInHierarchy(id: number, heedAnimations = true): boolean {
    for (let n = this.nodes.get(id); n; n = n.state.parent === null ? undefined : this.nodes.get(n.state.parent)) {
      if (!n.state.active) return false;
      if (!heedAnimations) continue;
      const animator = n.state.components.find((c) => c.type === "Animator");
      if (animator?.enabled && animator.state?.hidden === true) return false;
    }
    return this.nodes.has(id);
  }

  // Whether the object at a path is there and drawn.
  shown(path: string): boolean {
    const id = this.find(path);
    return id !== undefined && this.activeInHierarchy(id);
  }

  // Whether the object at a path is there and active, and its parents: in
  // play, though an animation state may hide it a while (the tutorial's
  // panel between its steps).
  inPlay(path: string): boolean {
    const id = this.find(path);
    return id !== undefined && this.activeInHierarchy(id, false);
  }

  worldScale(id: number): Vec3 {
    const p = this.placement(id);
    return p ? [...p.scale] : [1, 1, 1];
  }

  worldPosition(id: number): Vec3 {
    const p = this.placement(id);
    return p ? [...p.position] : [0, 0, 0];
  }

  path(id: number): string {
    const names: string[] = [];
    for (let n = this.nodes.get(id); n; n = n.state.parent === null ? undefined : this.nodes.get(n.state.parent)) {
      names.push(n.state.name);
    }
    return "/" + names.reverse().join("/");
  }

  find(path: string): number | undefined {
    if (this.paths.has(path)) return this.paths.get(path);
    const found = this.lookUp(path);
    this.paths.set(path, found);
    return found;
  }

  private lookUp(path: string): number | undefined {
    let level = this.roots;
    let found: number | undefined;
    for (const name of path.split("/").filter((p) => p.length > 0)) {
      found = level.find((id) => this.nodes.get(id)?.state.name === name);
      if (found === undefined) return undefined;
      level = this.nodes.get(found)!.children;
    }
    return found;
  }

  // Depth first, parents before children, siblings in order: the draw order
  // of the interface.
  treeOrder(): number[] {
    const out: number[] = [];
    const walk = (ids: number[]) => {
      for (const id of ids) {
        out.push(id);
        walk(this.nodes.get(id)?.children ?? []);
      }
    };
    walk(this.roots);
    return out;
  }

  private placement(id: number): Placement | undefined {
    let placed = this.placements.get(id);
    if (placed?.version === this.version) return placed;
    const n = this.nodes.get(id);
    if (!n) return undefined;
    const { position: p, scale: s } = n.state;
    const parent = n.state.parent === null ? undefined : this.placement(n.state.parent);
    // (Made of fractions, its arrays hold doubles from the start.)
    if (!placed) this.placements.set(id, (placed = { position: [0.5, 0.5, 0.5], scale: [0.5, 0.5, 0.5], version: 0 }));
    placed.version = this.version;
    for (let k = 0; k < 3; ++k) {
      placed.position[k] = parent ? parent.position[k] + parent.scale[k] * p[k] : p[k];
      placed.scale[k] = parent ? parent.scale[k] * s[k] : s[k];
    }
    return placed;
  }

  private insert(o: ObjectState): void {
    this.paths.clear();
    this.nodes.set(o.id, { state: o, children: [] });
    const parent = o.parent === null ? undefined : this.nodes.get(o.parent);
    if (parent) parent.children.push(o.id);
    else this.roots.push(o.id);
  }

  private remove(id: number, removed: number[]): boolean {
    const node = this.nodes.get(id);
    if (!node) return false;
    this.paths.clear();
    for (const child of [...node.children]) this.remove(child, removed);
    this.nodes.delete(id);
    this.placements.delete(id);
    removed.push(id);
    const parent = node.state.parent === null ? undefined : this.nodes.get(node.state.parent);
    const siblings = parent ? parent.children : this.roots;
    const at = siblings.indexOf(id);
    if (at >= 0) siblings.splice(at, 1);
    return true;
  }

  // An object that changed, and what of its tree its change reaches: not a
  // child that is inactive itself, nor anything under one (hidden whatever
  // its parents do; it is touched when it turns active, its tree with it).
  // A product's looks of the stages it has not reached would otherwise be
  // gone over at each of its moves.
  private collect(id: number, into: Set<number>, changed = true): void {
    if (into.has(id)) return;
    const node = this.nodes.get(id);
    if (!changed && node && !node.state.active) return;
    into.add(id);
    for (const child of node?.children ?? []) this.collect(child, into, false);
  }
}
