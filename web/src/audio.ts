import { Music } from "./sound/Music";
import { notesFor, playNotes } from "./sound/effects";

// The game's sounds, synthesised in code (src/sound), and a light music
// loop under them. Browsers start audio only after a gesture, so the context
// is made (or resumed) on the first one. While the game mutes its sound (a
// promotional video plays) everything falls silent, the music too.
export class Sound {
  private context: AudioContext | null = null;
  private master: GainNode | null = null;
  private music: Music | null = null;
  private muted = false;
  // The player's settings for the game's sound effects.
  effectsMuted = false;
  level = 1;
  private musicOff = false;
  private musicVolume = 1;

  // The player's settings for the music loop, heard at once.
  setMusic(muted: boolean, volume: number): void {
    this.musicOff = muted;
    this.musicVolume = volume;
    if (this.music) this.music.level = muted ? 0 : volume;
  }

  private get musicLevel(): number {
    return this.musicOff ? 0 : this.musicVolume;
  }

  // How loud the music plays now (0 to 1), once sound has started; for tests
  // and tools.
  get musicHeard(): number | null {
    return this.music ? this.music.level : null;
  }

  unlock(): void {
    if (!this.context) {
      try {
        this.context = new AudioContext();
      } catch {
        return;
      }
      this.master = this.context.createGain();
      this.master.connect(this.context.destination);
      this.master.gain.value = this.muted ? 0 : 1;
      this.music = new Music(this.context, this.master);
      this.music.level = this.musicLevel;
    }
    if (this.context.state === "suspended") void this.context.resume();
    this.music?.start();
  }

  setMuted(muted: boolean): void {
    if (muted === this.muted) return;
    this.muted = muted;
    if (this.master && this.context) this.master.gain.setTargetAtTime(muted ? 0 : 1, this.context.currentTime, 0.05);
  }

  play(clip: string, volume: number): void {
    const ctx = this.context;
    if (!ctx || !this.master || ctx.state !== "running" || !clip || this.muted) return;
    if (this.effectsMuted || this.level <= 0) return;
    playNotes(ctx, this.master, notesFor(clip), this.level * Math.max(0, Math.min(1, volume)));
  }
}
