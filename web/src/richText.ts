// The rich text the game writes in its labels: <br>, <color=#RRGGBB[AA]>,
// <b>, <i> and <size=N>. Anything else stays as written. Never parsed as
// HTML: the text comes from the game, the DOM nodes are made here.

export interface Run {
  text: string;
  color?: string;
  bold?: boolean;
  italic?: boolean;
  size?: number;
}

export type Line = Run[];

const TAG = /<(\/?)(br|color|b|i|size)(?:=([^>]*))?\s*\/?>/gi;

export function parseRichText(source: string): Line[] {
  const lines: Line[] = [[]];
  const colors: string[] = [];
  const sizes: number[] = [];
  let bold = 0;
  let italic = 0;
  const push = (text: string) => {
    if (text.length === 0) return;
    const parts = text.split("\n");
    parts.forEach((part, i) => {
      if (i > 0) lines.push([]);
      if (part.length === 0) return;
      lines[lines.length - 1].push({
        text: part,
        color: colors[colors.length - 1],
        bold: bold > 0,
        italic: italic > 0,
        size: sizes[sizes.length - 1],
      });
    });
  };
  let last = 0;
  for (const m of source.matchAll(TAG)) {
    push(source.slice(last, m.index));
    last = m.index! + m[0].length;
    const closing = m[1] === "/";
    const tag = m[2].toLowerCase();
    const value = m[3]?.trim();
    if (tag === "br") lines.push([]);
    else if (tag === "b") bold += closing ? (bold > 0 ? -1 : 0) : 1;
    else if (tag === "i") italic += closing ? (italic > 0 ? -1 : 0) : 1;
    else if (tag === "color") {
      if (closing) colors.pop();
      else colors.push(cssColor(value ?? "") ?? colors[colors.length - 1] ?? "inherit");
    } else if (tag === "size") {
      if (closing) sizes.pop();
      else sizes.push(Number.parseFloat(value ?? "") || sizes[sizes.length - 1] || 0);
    }
  }
  push(source.slice(last));
  return lines;
}

export function plainText(source: string): string {
  return parseRichText(source)
    .map((line) => line.map((r) => r.text).join(""))
    .join("\n");
}

// "#RRGGBB" or "#RRGGBBAA" (the game's colours) as CSS; names pass through.
export function cssColor(value: string): string | undefined {
  const hex = /^#([0-9a-f]{6})([0-9a-f]{2})?$/i.exec(value);
  if (hex) {
    const n = Number.parseInt(hex[1], 16);
    const a = hex[2] ? Number.parseInt(hex[2], 16) / 255 : 1;
    return `rgba(${(n >> 16) & 255}, ${(n >> 8) & 255}, ${n & 255}, ${a.toFixed(3)})`;
  }
  if (/^[a-z]+$/i.test(value)) return value;
  return undefined;
}

// Fills an element with the text; sizes are scaled by `scale` (px per unit).
export function renderRichText(element: HTMLElement, source: string, scale: number): void {
  element.replaceChildren();
  parseRichText(source).forEach((line, i) => {
    if (i > 0) element.appendChild(document.createElement("br"));
    for (const run of line) {
      const span = document.createElement("span");
      span.textContent = run.text;
      if (run.color) span.style.color = run.color;
      if (run.bold) span.style.fontWeight = "700";
      if (run.italic) span.style.fontStyle = "italic";
      if (run.size) span.style.fontSize = `max(var(--type-floor, 0px), ${run.size * scale}px)`;
      element.appendChild(span);
    }
  });
}
