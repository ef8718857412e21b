import { hashOf } from "../palette";

// One note of an effect: when it starts (s), its pitch (Hz, and where it
// glides to), how long it rings and its timbre.
interface Note {
  at: number;
  f: number;
  to?: number;
  len: number;
  type: OscillatorType;
  gain?: number;
}

// The game's sounds, synthesised: a soft pop for taps, a bubbly rise for
// baking, a two-note chime for a sale's coin, a rising arpeggio for an
// upgrade, a fanfare for a level-up.
const EFFECTS: Record<string, Note[]> = {
  tap: [{ at: 0, f: 660, to: 520, len: 0.07, type: "sine" }],
  button: [{ at: 0, f: 740, to: 600, len: 0.06, type: "triangle" }],
  window: [
    { at: 0, f: 520, to: 700, len: 0.1, type: "sine" },
    { at: 0.05, f: 880, len: 0.08, type: "sine", gain: 0.5 },
  ],
  create: [
    { at: 0, f: 300, to: 520, len: 0.12, type: "triangle" },
    { at: 0.06, f: 620, to: 780, len: 0.1, type: "sine", gain: 0.6 },
  ],
  sale: [
    { at: 0, f: 1318, len: 0.09, type: "square", gain: 0.35 },
    { at: 0.07, f: 1760, len: 0.22, type: "square", gain: 0.35 },
  ],
  coin: [
    { at: 0, f: 1318, len: 0.09, type: "square", gain: 0.35 },
    { at: 0.07, f: 1760, len: 0.22, type: "square", gain: 0.35 },
  ],
  upgrade: [
    { at: 0, f: 523, len: 0.1, type: "triangle" },
    { at: 0.08, f: 659, len: 0.1, type: "triangle" },
    { at: 0.16, f: 784, len: 0.1, type: "triangle" },
    { at: 0.24, f: 1047, len: 0.22, type: "triangle" },
  ],
  hire: [
    { at: 0, f: 392, len: 0.12, type: "triangle" },
    { at: 0.1, f: 523, len: 0.12, type: "triangle" },
    { at: 0.2, f: 659, len: 0.25, type: "sine" },
  ],
  level: [
    { at: 0, f: 523, len: 0.14, type: "square", gain: 0.4 },
    { at: 0.14, f: 659, len: 0.14, type: "square", gain: 0.4 },
    { at: 0.28, f: 784, len: 0.14, type: "square", gain: 0.4 },
    { at: 0.42, f: 1047, len: 0.5, type: "triangle" },
    { at: 0.42, f: 784, len: 0.5, type: "sine", gain: 0.5 },
  ],
  purchase: [
    { at: 0, f: 880, len: 0.1, type: "sine" },
    { at: 0.1, f: 1175, len: 0.1, type: "sine" },
    { at: 0.2, f: 1568, len: 0.3, type: "sine" },
  ],
  bonus: [
    { at: 0, f: 784, to: 1568, len: 0.3, type: "sine" },
    { at: 0.1, f: 1175, len: 0.2, type: "triangle", gain: 0.5 },
  ],
  open: [
    { at: 0, f: 440, to: 880, len: 0.2, type: "triangle" },
  ],
  done: [
    { at: 0, f: 659, len: 0.1, type: "sine" },
    { at: 0.1, f: 988, len: 0.25, type: "sine" },
  ],
  "ad-start": [{ at: 0, f: 330, to: 660, len: 0.25, type: "sine" }],
  "ad-end": [{ at: 0, f: 660, to: 330, len: 0.25, type: "sine" }],
};
EFFECTS.cut = [{ at: 0, f: 220, to: 110, len: 0.08, type: "sawtooth", gain: 0.3 }];

// A clip this list does not know gets a note of its own from its name.
export function notesFor(clip: string): Note[] {
  const known = EFFECTS[clip];
  if (known) return known;
  const h = hashOf(clip);
  const scale = [0, 2, 4, 7, 9, 12, 14, 16];
  const f = 392 * Math.pow(2, scale[h % scale.length] / 12);
  const types: OscillatorType[] = ["sine", "triangle"];
  return [{ at: 0, f, to: (h >>> 12) % 2 === 0 ? f * 1.5 : undefined, len: 0.12 + ((h >>> 8) % 4) * 0.05, type: types[(h >>> 4) % 2] }];
}

export function playNotes(ctx: AudioContext, out: AudioNode, notes: Note[], volume: number): void {
  const now = ctx.currentTime;
  for (const n of notes) {
    const start = now + n.at;
    const gain = ctx.createGain();
    const level = 0.16 * volume * (n.gain ?? 1);
    gain.gain.setValueAtTime(0, start);
    gain.gain.linearRampToValueAtTime(level, start + 0.008);
    gain.gain.exponentialRampToValueAtTime(0.0001, start + n.len);
    gain.connect(out);
    const osc = ctx.createOscillator();
    osc.type = n.type;
    osc.frequency.setValueAtTime(n.f, start);
    if (n.to) osc.frequency.exponentialRampToValueAtTime(n.to, start + n.len);
    osc.connect(gain);
    osc.start(start);
    osc.stop(start + n.len + 0.03);
  }
}
