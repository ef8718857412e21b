// The client's animation clock. Everything that moves by itself (belts,
// figures, blinking lights, particles) reads it, so holding it still gives a
// picture that is the same every time (for reviewed screenshots).
export const clock = {
  t: 0,
  still: false,
  advance(dt: number): number {
    if (this.still) return 0;
    this.t += dt;
    return dt;
  },
  hold(t: number): void {
    this.still = true;
    this.t = t;
  },
  release(): void {
    this.still = false;
  },
};
