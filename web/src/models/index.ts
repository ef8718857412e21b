import type * as THREE from "three";
import { arm, bar, belt, cake, cutter, gripper, lineStorage, lockedLine, machine, platform } from "./factory";
import { figure, bag } from "./people";
import { counter, crate, floor, garland, goods, mainStorage, road, showcase, truck, wall } from "./places";
import type { Model } from "./Model";
import { hashOf } from "../palette";

export type { Model, ModelFrame } from "./Model";
export { disposeModel } from "./kit";

// What a scene object is, from its name and its parent's (the scene's own
// names, which do not change with the language) and its View's shape.
export function modelKind(name: string, parent: string, shape: string): string | undefined {
  if (shape === "billboard") return undefined;
  if (/^Look\d+$/.test(name)) {
    const stage = Number(name.slice(4));
    return shape === "cylinder" ? `cake:${stage}` : `bar:${stage}`;
  }
  if (/^Buyer\d+$/.test(name)) return "customer";
  if (name === "Manager" || name === "ManagerFigure") return "manager";
  if (/^Area\d+$/.test(name)) return "area";
  if (/^Floor\d+$/.test(name)) return "floor";
  const kinds: Record<string, string> = {
    Machine: "machine",
    Belt: "belt",
    Platform: "platform",
    Cutter: "cutter",
    Gripper: "gripper",
    SecondArm: "arm",
    Storage: "lineStorage",
    Truck: "truck",
    Goods: "goods",
    MainStorage: "mainStorage",
    Road: "road",
    Counter: "counter",
    Seller: "seller",
    Bag: "bag",
    Wall: "wall",
    Dark: "locked",
    Show: "showcase",
    Hide: "crate",
    Mix: "garland",
    Yellow: "garland",
    Red: "garland",
    Lights: "lights",
  };
  const kind = kinds[name];
  if (kind === "garland" && parent !== "Garland") return undefined;
  return kind;
}

export function buildModel(kind: string, size: [number, number, number], color: THREE.Color, id: number): Model | undefined {
  const [k, arg] = kind.split(":");
  switch (k) {
    case "machine":
      return machine(size, color);
    case "belt":
      return belt(size);
    case "platform":
      return platform(size);
    case "cutter":
      return cutter(size, color);
    case "gripper":
      return gripper(size, color);
    case "arm":
      return arm(size, color);
    case "lineStorage":
      return lineStorage(size, color);
    case "cake":
      return cake(size, color, Number(arg));
    case "bar":
      return bar(size, color, Number(arg) > 0);
    case "locked":
      return lockedLine(size);
    case "truck":
      return truck(size, color);
    case "goods":
      return goods(size);
    case "mainStorage":
      return mainStorage(size, color);
    case "road":
      return road(size);
    case "counter":
      return counter(size, color);
    case "customer":
      return figure(size, color, "customer", hashOf(color.getHexString()));
    case "seller":
      return figure(size, color, "seller", id);
    case "manager":
      return figure(size, color, "manager", id);
    case "bag":
      return bag(size, color);
    case "area":
      return floor(size, color, true);
    case "floor":
      return floor(size, color, false);
    case "wall":
      return wall(size);
    case "showcase":
      return showcase(size, color);
    case "crate":
      return crate(size, color);
    case "garland":
      return garland(size, color, false);
    case "lights":
      return garland(size, color, true);
  }
  return undefined;
}
