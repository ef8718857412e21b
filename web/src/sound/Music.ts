// A light background loop: a soft chord pad and a plucked melody over four
// bars, scheduled a bar ahead on the audio clock.
const BPM = 96;
const BEAT = 60 / BPM;
// I–vi–IV–V in C, as MIDI notes
const CHORDS = [
  [60, 64, 67],
  [57, 60, 64],
  [53, 57, 60],
  [55, 59, 62],
];
const MELODY = [
  [72, 76, 79, 76],
  [72, 69, 72, 76],
  [77, 76, 72, 69],
  [71, 74, 79, 74],
];

const hz = (midi: number) => 440 * Math.pow(2, (midi - 69) / 12);
// The loop's loudness at full volume: a bed under the effects.
const LOUDNESS = 0.05;

export class Music {
  private readonly out: GainNode;
  private bar = 0;
  private nextBar = 0;
  private timer: number | undefined;

  constructor(private readonly ctx: AudioContext, destination: AudioNode) {
    this.out = ctx.createGain();
    this.out.gain.value = LOUDNESS;
    this.out.connect(destination);
  }

  // The player's volume, 0 (silent) to 1, heard within a few milliseconds.
  set level(level: number) {
    this.out.gain.setTargetAtTime(LOUDNESS * Math.max(0, Math.min(1, level)), this.ctx.currentTime, 0.02);
  }

  get level(): number {
    return this.out.gain.value / LOUDNESS;
  }

  start(): void {
    if (this.timer !== undefined) return;
    this.nextBar = this.ctx.currentTime + 0.1;
    this.timer = window.setInterval(() => this.schedule(), 500);
    this.schedule();
  }

  stop(): void {
    window.clearInterval(this.timer);
    this.timer = undefined;
  }

  private schedule(): void {
    while (this.nextBar < this.ctx.currentTime + BEAT * 4) {
      const k = this.bar % CHORDS.length;
      for (const n of CHORDS[k]) this.note(hz(n - 12), this.nextBar, BEAT * 4, "sine", 0.5);
      MELODY[k].forEach((n, i) => this.note(hz(n), this.nextBar + i * BEAT, BEAT * 0.9, "triangle", 0.35));
      this.nextBar += BEAT * 4;
      this.bar++;
    }
  }

  private note(f: number, at: number, len: number, type: OscillatorType, level: number): void {
    const g = this.ctx.createGain();
    g.gain.setValueAtTime(0, at);
    g.gain.linearRampToValueAtTime(level, at + Math.min(0.08, len / 4));
    g.gain.exponentialRampToValueAtTime(0.0001, at + len);
    g.connect(this.out);
    const o = this.ctx.createOscillator();
    o.type = type;
    o.frequency.value = f;
    o.connect(g);
    o.start(at);
    o.stop(at + len + 0.05);
  }
}
