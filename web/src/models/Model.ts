import type * as THREE from "three";
import type { Instanced } from "./Batches";

// What a model is told each frame about the object it draws.
export interface ModelFrame {
  t: number; // seconds, the client's clock
  dt: number;
  // The last animator trigger and the seconds since it fired (Infinity before one).
  trigger: string;
  since: number;
  // The animator's current state, if the object has one.
  state: string;
  // World units a second the object moves at, and the way it heads (radians
  // about y in the drawn world, 0 facing the camera's side).
  speed: number;
  heading: number | undefined;
  // A picture stage the object shows (a pile's boxes_N, a shelf's shelf_N), or -1.
  stage: number;
  // The belt texture's scroll, for models that carry a MaterialView.
  offset: [number, number];
}

// A drawn model of one of the scene's objects, built to fill its View's size
// (centred on the object, front towards +z, which faces the camera).
export interface Model {
  root: THREE.Object3D;
  // Draws its own name sign (so the plain label is not added).
  signed?: boolean;
  // Turns to face where it walks.
  turns?: boolean;
  // Drawn as an instance among its likes rather than as a mesh of its own
  // (or as several, each at its own anchor).
  instanced?: Instanced | Instanced[];
  tick?(frame: ModelFrame): void;
}
