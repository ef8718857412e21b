import type { ComponentState } from "./protocol";
import type { Changes, SceneModel } from "./sceneModel";
import type { Stage } from "./stage";
import { css, parseColor, spriteColor, tint } from "./palette";
import { spriteUrl } from "./sprites";
import { cssColor, renderRichText } from "./richText";
import { decorated, type Captions, type Decoration } from "./captions";

interface Widget {
  element: HTMLDivElement;
  image?: HTMLDivElement;
  fill?: HTMLDivElement;
  text?: HTMLDivElement;
  video?: HTMLDivElement;
  // What the page adds to the game's text (captions.ts).
  price?: HTMLSpanElement;
  // Where a control's picture sits beside its caption, if it has both.
  iconLayout?: "beside" | "above";
  // What it was last drawn from: its components, whether it was active, what the page added.
  seen?: ComponentState[];
  active?: boolean;
  decoration: string;
}

// A box on the stage in CSS pixels, from its bottom left.
interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

// A window's own close button, and the size of the "×" it also wears in the
// window's corner (reference pixels: a finger's breadth on a phone).
const WINDOW_CLOSE = /^\/Ui\/Windows\/[^/]+\/Close$/;
const CORNER_CLOSE_SIZE = 120;

function field<T>(c: ComponentState | undefined, name: string, fallback: T): T {
  const v = c?.fields[name];
  return v === undefined || v === null ? fallback : (v as T);
}

// A control's role and accessible name: its caption, else what its picture
// or its object is called ("OfflineButton": "Offline button").
function describeControl(e: HTMLElement, control: boolean, caption: string, sprite: string, objectName: string): void {
  if (!control) {
    e.removeAttribute("role");
    e.removeAttribute("tabindex");
    e.removeAttribute("aria-label");
    e.removeAttribute("aria-disabled");
    return;
  }
  e.setAttribute("role", "button");
  e.tabIndex = 0;
  const plain = caption.replace(/<[^>]*>/g, " ").replace(/\s+/g, " ").trim();
  e.setAttribute("aria-label", plain || spokenName(sprite) || spokenName(objectName));
  e.setAttribute("aria-disabled", String(e.classList.contains("locked")));
}

function spokenName(name: string): string {
  const words = name
    .replace(/[_-]+/g, " ")
    .replace(/([a-z])([A-Z])/g, "$1 $2")
    .replace(/\b(on|off)\b/gi, "")
    .trim()
    .toLowerCase();
  return words ? words[0].toUpperCase() + words.slice(1) : "";
}

function className(name: string): string {
  return name.toLowerCase().replace(/[^a-z0-9_-]+/g, "-");
}

// The interface as HTML over the canvas: each object with a ScreenPlacement
// is a box at its anchor and offset (reference pixels of the 1080-wide
// screen, origin bottom left, centred on that point; inside a placed parent,
// anchored in the parent's box), showing its Image
// (sprite as a colour, fill as a bar), its Text and, for a Button, taking
// presses. Tree order is draw order. A playing VideoPlayer shows a stand-in
// picture where it sits.
export class Overlay {
  private readonly widgets = new Map<number, Widget>();
  private readonly loose = new Map<number, HTMLDivElement>(); // videos without a placement
  // Widgets whose captions depend on other objects: looked at after every
  // change while they show (one that comes to show is among the changed).
  private readonly decorated = new Set<number>();
  // The objects with a video player.
  private readonly videos = new Set<number>();
  private captionsSeen = -1;
  // The pointers (an object that aims at another): their target's and their
  // arrow's paths.
  private readonly pointers = new Map<number, { target: string; arrow: string }>();
  // Where the world draws an object, as an angle from a window point (set by
  // the page). A pointer aims by it: the game reckons with the interface's
  // column for a screen, and a wide window's world is wider than that.
  // Without it the game's own turn stands.
  aim?: (target: number, x: number, y: number) => number | undefined;

  constructor(
    private readonly root: HTMLElement,
    private readonly model: SceneModel,
    private readonly stage: Stage,
    private readonly press: (id: number) => void,
    private readonly captions: Captions,
  ) {}

  clear(): void {
    this.root.replaceChildren();
    this.widgets.clear();
    this.loose.clear();
    this.decorated.clear();
    this.videos.clear();
    this.pointers.clear();
  }

  update(changes: Changes): void {
    // The captions the page adds read the interface's own texts and the
    // game's play figures: while neither changes (the world moves, the
    // interface stands), they stay as they are. Things that come and go in
    // the world (products, coins, customers) change neither.
    let recaption = this.captions.revision !== this.captionsSeen;
    this.captionsSeen = this.captions.revision;
    for (const id of changes.removed) {
      if (this.widgets.has(id)) recaption = true;
      this.drop(id);
    }
    this.created = false;
    for (const id of changes.touched) {
      const video = this.model.component(id, "VideoPlayer");
      const placed = this.model.component(id, "ScreenPlacement");
      if (video) this.videos.add(id);
      else this.videos.delete(id);
      // Most of what a frame's delta touches is the world's (products,
      // figures): not the interface's, now or before, and nothing to refresh.
      if (!placed && !video && !this.widgets.has(id) && !this.loose.has(id)) continue;
      if (placed) recaption = true;
      this.refresh(id);
    }
    if (recaption)
      for (const id of this.decorated) {
        const shown = this.widgets.get(id)?.element.hidden === false;
        if (shown && !changes.touched.has(id)) this.refresh(id);
      }
    // A new part of the interface takes its place in the drawing order (one
    // gone leaves the others' as it was).
    if (this.created) this.reorder();
  }

  // A part of the interface was made in this update.
  private created = false;

  relayout(): void {
    for (const id of this.widgets.keys()) this.refresh(id, true);
    for (const id of this.loose.keys()) this.refresh(id, true);
  }

  // Whether any video plays (the game's sound is muted meanwhile).
  videoPlaying(): boolean {
    for (const id of this.videos) {
      const v = this.model.component(id, "VideoPlayer");
      if (v && v.enabled && v.state?.playing === true && this.model.activeInHierarchy(id)) return true;
    }
    return false;
  }

  private drop(id: number): void {
    this.widgets.get(id)?.element.remove();
    this.widgets.delete(id);
    this.loose.get(id)?.remove();
    this.loose.delete(id);
    this.decorated.delete(id);
    this.videos.delete(id);
    this.pointers.delete(id);
  }

  // The pointers follow the world's camera between the game's frames.
  frame(): void {
    for (const [id, p] of this.pointers) {
      const w = this.widgets.get(id);
      const placement = this.model.component(id, "ScreenPlacement");
      const arrow = this.model.find(p.arrow);
      if (!w || w.element.hidden || !placement || (arrow !== undefined && !this.model.activeInHierarchy(arrow))) continue;
      const rotate = this.rotation(id, this.box(id, placement));
      if (w.element.style.rotate !== rotate) w.element.style.rotate = rotate;
    }
  }

  // How a placed object is turned about the axis facing the viewer (a
  // pointer aiming at something), as the element's style says it.
  private rotation(id: number, b: Box): string {
    let turn = this.model.get(id)?.state.rotation?.[2] ?? 0;
    const pointer = this.pointers.get(id);
    const target = pointer && this.aim ? this.model.find(pointer.target) : undefined;
    if (target !== undefined) {
      const x = this.stage.left + b.x + b.w / 2;
      const y = this.stage.top + this.stage.height - b.y - b.h / 2;
      turn = this.aim!(target, x, y) ?? turn;
    }
    return turn ? `${(-turn).toFixed(1)}deg` : "";
  }

  private refresh(id: number, force = false): void {
    const node = this.model.get(id);
    if (!node) return this.drop(id);
    const placement = this.model.component(id, "ScreenPlacement");
    const video = this.model.component(id, "VideoPlayer");
    if (!placement) {
      this.widgets.get(id)?.element.remove();
      this.widgets.delete(id);
      this.looseVideo(id, video);
      return;
    }
    const pointer = this.model.component(id, "TerminalPointer");
    if (pointer) this.pointers.set(id, { target: String(field(pointer, "Target", "")), arrow: String(field(pointer, "innerArrow", "")) });
    else this.pointers.delete(id);
    const image = this.model.component(id, "Image");
    const text = this.model.component(id, "Text");
    const button = this.model.component(id, "Button");
    const path = this.model.path(id);
    const rawText = text ? String(field(text, "text", "")) : "";
    const decoration = this.captions.of(path, rawText);
    const decorationKey = decoration ? JSON.stringify(decoration) : "";
    let w = this.widgets.get(id);
    if (!w) {
      const element = document.createElement("div");
      element.className = "ui";
      element.dataset.id = String(id);
      w = { element, decoration: "" };
      this.widgets.set(id, w);
      this.created = true;
      this.root.appendChild(element);
      if (decorated(path)) this.decorated.add(id);
      // Controls are buttons to the keyboard and to assistive technology.
      element.addEventListener("keydown", (event) => {
        if (!element.classList.contains("ui-button") || (event.key !== "Enter" && event.key !== " ")) return;
        event.preventDefault();
        element.click();
      });
      element.addEventListener("click", (event) => {
        const b = this.model.component(id, "Button");
        if (!b) return;
        event.stopPropagation();
        if (b.enabled && field(b, "interactable", true)) this.press(id);
        else element.animate([{ transform: "translateX(0)" }, { transform: "translateX(4px)" }, { transform: "translateX(0)" }], 180);
      });
    }
    const e = w.element;
    e.dataset.path = path;
    e.hidden = !this.model.activeInHierarchy(id);
    const box = this.place(id, e, placement);
    if (!force && w.seen === node.state.components && w.active === node.state.active && w.decoration === decorationKey) return;
    w.seen = node.state.components;
    w.active = node.state.active;
    w.decoration = decorationKey;
    // (Its place in the window moves with the window: looked at when the
    // button or the layout changes.)
    this.cornerClose(id, e, path, box, text);

    e.classList.toggle("ui-button", button !== undefined);
    e.classList.toggle("locked", button !== undefined && !(button.enabled && field(button, "interactable", true)));
    const caption = decoration?.text ?? rawText;
    describeControl(
      e,
      button !== undefined,
      [caption, decoration?.price, decoration?.reason, decoration?.note].filter(Boolean).join(" "),
      image ? field(image, "sprite", "") : "",
      node.state.name,
    );
    e.classList.toggle("ui-image", image !== undefined);
    // Pictures and controls take the pointer; bare text lets it through to the
    // world, and a picture on a control (the cheapest upgrade's machine) to the control.
    e.style.pointerEvents = button || (image && !this.onControl(id)) ? "auto" : "none";

    if (image) {
      if (!w.image) {
        w.image = document.createElement("div");
        w.image.className = "ui-picture";
        w.fill = document.createElement("div");
        w.fill.className = "ui-fill";
        w.image.appendChild(w.fill);
        e.prepend(w.image);
      }
      const sprite = field(image, "sprite", "");
      const color = tint(sprite ? spriteColor(sprite) : { r: 255, g: 255, b: 255, a: 255 }, parseColor(image.fields.color));
      const fill = Math.max(0, Math.min(1, field(image, "fillAmount", 1)));
      w.image.className = "ui-picture" + (sprite ? ` sprite-${className(sprite)}` : "");
      w.image.dataset.sprite = sprite;
      w.image.dataset.fill = fill.toFixed(3);
      w.image.style.display = image.enabled ? "" : "none";
      const picture = spriteUrl(sprite);
      const caption = text !== undefined && text.enabled && String(field(text, "text", "")).trim() !== "";
      if (picture && caption) {
        // A control with a caption keeps its colour and wears the picture as an
        // icon: beside the caption when wide, above it when squarish.
        const wide = box.w >= 1.6 * box.h;
        const icon = wide ? `url("${picture}") ${box.h * 0.12}px 50% / auto 76% no-repeat` : `url("${picture}") 50% 6% / auto 50% no-repeat`;
        w.image.style.background = `${icon}, ${css(color)}`;
        w.image.style.opacity = "";
        w.fill!.style.background = "transparent";
        w.iconLayout = wide ? "beside" : "above";
      } else if (picture && button && box.w >= 1.6 * box.h) {
        // A wide control whose caption is a child's (the offline earnings'
        // amount) wears its picture at its left, where the child's text is not.
        w.iconLayout = undefined;
        w.image.style.background = `url("${picture}") ${box.h * 0.12}px 50% / auto 76% no-repeat, ${css(color)}`;
        w.image.style.opacity = "";
        w.fill!.style.background = "transparent";
      } else if (picture) {
        w.iconLayout = undefined;
        // A drawn picture: the part not yet filled is veiled.
        w.image.style.background = `url("${picture}") center / contain no-repeat`;
        w.image.style.opacity = String(color.a / 255);
        w.fill!.style.background = "rgba(255, 250, 244, 0.65)";
        w.fill!.style.left = `${fill * 100}%`;
        w.fill!.style.width = `${(1 - fill) * 100}%`;
      } else {
        w.iconLayout = undefined;
        // A partly filled image reads as a bar: the track faint, the fill solid.
        w.image.style.background = fill < 1 ? css(color, 0.28) : "transparent";
        w.image.style.opacity = "";
        w.fill!.style.background = css(color);
        w.fill!.style.left = "0";
        w.fill!.style.width = `${fill * 100}%`;
      }
    } else if (w.image) {
      w.image.remove();
      w.image = w.fill = undefined;
    }

    if (text) {
      if (!w.text) {
        w.text = document.createElement("div");
        w.text.className = "ui-text";
        e.appendChild(w.text);
      }
      const s = this.stage.scale;
      renderRichText(w.text, caption, s);
      if (decoration?.price) {
        // The price on the control that pays it, after the coin.
        w.text.appendChild(document.createElement("br"));
        w.price = document.createElement("span");
        w.price.className = "ui-price";
        w.price.textContent = decoration.price;
        w.text.appendChild(w.price);
      } else w.price = undefined;
      // A caption under its icon is set smaller, never under the floor.
      w.text.style.fontSize = `max(var(--type-floor, 11px), ${field(text, "fontSize", 36) * s * (w.iconLayout === "above" ? 0.7 : 1)}px)`;
      w.text.style.color = cssColor(field(text, "color", "#000000FF")) ?? "#000";
      w.text.style.display = text.enabled ? "" : "none";
      w.text.style.paddingLeft = w.iconLayout === "beside" ? `${box.h * 0.9}px` : "";
      w.text.style.alignSelf = w.iconLayout === "above" ? "flex-end" : "";
      // A one-word caption under its icon may pass its box's edges a little, not break.
      w.text.style.whiteSpace = w.iconLayout === "above" ? "nowrap" : "";
    } else if (w.text) {
      w.text.remove();
      w.text = undefined;
    }

    this.decorate(w, decoration);

    const playing = video?.enabled === true && video.state?.playing === true;
    if (playing && !w.video) {
      w.video = this.videoPicture(String(video!.fields.clip ?? ""));
      e.appendChild(w.video);
    } else if (!playing && w.video) {
      w.video.remove();
      w.video = undefined;
    }
  }

  // Why a control is greyed, on a tag at its top edge; a figure's small line
  // under it. Both are drawn from attributes, so the element's own text stays
  // the game's.
  private decorate(w: Widget, d: Decoration | undefined): void {
    const e = w.element;
    e.classList.toggle("short", !!d?.reason);
    e.classList.toggle("hired", d?.mark === "hired");
    if (d?.reason) e.dataset.reason = d.reason;
    else delete e.dataset.reason;
    // The amount missing wears the coin, as prices do.
    let tag = e.querySelector<HTMLSpanElement>(":scope > .ui-reason");
    if (d?.reason) {
      if (!tag) {
        tag = document.createElement("span");
        tag.className = "ui-reason";
        e.appendChild(tag);
      }
      const [before, ...after] = d.missing ? d.reason.split(d.missing) : [d.reason];
      tag.replaceChildren(before);
      if (d.missing) {
        const amount = document.createElement("span");
        amount.className = "ui-amount";
        amount.textContent = d.missing;
        tag.append(amount, after.join(d.missing));
      }
    } else tag?.remove();
    if (d?.note) e.dataset.note = d.note;
    else delete e.dataset.note;
  }

  // A window's "Close" button is also a round "×" in the window's top right
  // corner, where a player looks for it first: drawn by the button itself
  // (it is the same control, takes the same taps and is read out once), at
  // the corner of the window it closes.
  private cornerClose(id: number, e: HTMLElement, path: string, box: Box, text: ComponentState | undefined): void {
    const parent = this.model.get(id)?.state.parent ?? null;
    const panel = parent === null || !WINDOW_CLOSE.test(path) ? undefined : this.model.component(parent, "ScreenPlacement");
    const closes = panel !== undefined && field<string>(text, "term", "") === "Close" && this.model.component(id, "Button") !== undefined;
    e.classList.toggle("corner-close", closes);
    if (!closes) return;
    const frame = this.box(parent!, panel);
    const d = CORNER_CLOSE_SIZE * this.stage.scale;
    // From the button's top left (page coordinates grow downwards): the
    // disc inside the window's corner (a window as wide as a small phone
    // reaches its edge, a tall one the settings gear above it).
    const inset = d * 0.2;
    const left = frame.x + frame.w - d - inset - box.x;
    const top = box.y + box.h - (frame.y + frame.h) + inset;
    e.style.setProperty("--corner-size", `${d}px`);
    e.style.setProperty("--corner-left", `${left}px`);
    e.style.setProperty("--corner-top", `${top}px`);
  }

  // True when an ancestor of the object is a control.
  private onControl(id: number): boolean {
    for (let a = this.model.get(id)?.state.parent ?? null; a !== null; a = this.model.get(a)?.state.parent ?? null) {
      if (this.model.component(a, "Button")) return true;
    }
    return false;
  }

  // The box of a placed object in CSS pixels from the stage's bottom left.
  // An object placed inside another placed one is anchored in that one's box
  // (a window's parts move with the window); the others in the screen's.
  private box(id: number, placement: ComponentState): Box {
    const s = this.stage.scale;
    let parent = { x: 0, y: 0, w: this.stage.width, h: this.stage.height };
    for (let a = this.model.get(id)?.state.parent ?? null; a !== null; a = this.model.get(a)?.state.parent ?? null) {
      const outer = this.model.component(a, "ScreenPlacement");
      if (outer) {
        parent = this.box(a, outer);
        break;
      }
    }
    const anchor = field<number[]>(placement, "anchor", [0.5, 0.5]);
    const offset = field<number[]>(placement, "offset", [0, 0]);
    const size = field<number[]>(placement, "size", [200, 100]);
    const w = size[0] * s;
    const h = size[1] * s;
    const cx = parent.x + anchor[0] * parent.w + offset[0] * s;
    const cy = parent.y + anchor[1] * parent.h + offset[1] * s;
    return { x: cx - w / 2, y: cy - h / 2, w, h };
  }

  // Puts the element in its box and returns the box.
  private place(id: number, e: HTMLElement, placement: ComponentState): Box {
    const b = this.box(id, placement);
    e.style.rotate = this.rotation(id, b);
    e.style.left = `${b.x}px`;
    e.style.top = `${this.stage.height - b.y - b.h}px`;
    e.style.width = `${b.w}px`;
    e.style.height = `${b.h}px`;
    return b;
  }

  private looseVideo(id: number, video: ComponentState | undefined): void {
    const playing =
      video !== undefined && video.enabled && video.state?.playing === true && this.model.activeInHierarchy(id);
    const shown = this.loose.get(id);
    if (playing && !shown) {
      const picture = this.videoPicture(String(video!.fields.clip ?? ""));
      picture.classList.add("loose");
      picture.dataset.path = this.model.path(id);
      this.loose.set(id, picture);
      this.created = true;
      this.root.appendChild(picture);
    } else if (!playing && shown) {
      shown.remove();
      this.loose.delete(id);
    }
  }

  private videoPicture(clip: string): HTMLDivElement {
    const picture = document.createElement("div");
    picture.className = "ui-video";
    const title = document.createElement("span");
    title.textContent = `▶ ${clip || "video"}`;
    picture.appendChild(title);
    return picture;
  }

  private reorder(): void {
    let z = 1;
    const place = (e: HTMLElement, z: number) => {
      const value = String(z);
      if (e.style.zIndex !== value) e.style.zIndex = value;
    };
    for (const id of this.model.treeOrder()) {
      const w = this.widgets.get(id);
      if (w) place(w.element, z++);
    }
    for (const picture of this.loose.values()) place(picture, z + 1);
  }
}
