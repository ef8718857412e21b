import { hashOf } from "./palette";

// The game's sounds as short synthesized tones: each clip name gets a note
// and a timbre of its own. Browsers start audio only after a gesture, so the
// context is made (or resumed) on the first one.
export class Sound {
  private context: AudioContext | null = null;
  // The player's settings for the game's sound effects.
  muted = false;
  level = 1;

  unlock(): void {
    if (!this.context) {
      try {
        this.context = new AudioContext();
      } catch {
        return;
      }
    }
    if (this.context.state === "suspended") void this.context.resume();
  }

  play(clip: string, volume: number): void {
    const ctx = this.context;
    if (!ctx || ctx.state !== "running" || !clip || this.muted || this.level <= 0) return;
    const h = hashOf(clip);
    const scale = [0, 2, 4, 7, 9, 12, 14, 16];
    const frequency = 392 * Math.pow(2, scale[h % scale.length] / 12);
    const types: OscillatorType[] = ["sine", "triangle", "square"];
    const now = ctx.currentTime;
    const length = 0.12 + ((h >>> 8) % 4) * 0.05;
    const gain = ctx.createGain();
    const level = 0.12 * this.level * Math.max(0, Math.min(1, volume));
    gain.gain.setValueAtTime(0, now);
    gain.gain.linearRampToValueAtTime(level, now + 0.01);
    gain.gain.exponentialRampToValueAtTime(0.0001, now + length);
    gain.connect(ctx.destination);
    const osc = ctx.createOscillator();
    osc.type = types[(h >>> 4) % types.length];
    osc.frequency.setValueAtTime(frequency, now);
    // A rising second note for clips whose name hashes that way: a chirp.
    if ((h >>> 12) % 2 === 0) osc.frequency.linearRampToValueAtTime(frequency * 1.5, now + length);
    osc.connect(gain);
    osc.start(now);
    osc.stop(now + length + 0.02);
  }
}
