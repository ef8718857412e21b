// Work owed on things (objects the game changed), done oldest first as far
// as a frame's share of time goes; what waits longer than a few frames is
// done whatever the time (a burst of changes is spread over frames, and
// nothing is left behind for long).
export class Backlog {
  // What is owed, with the frame it was first owed in (in that order).
  private readonly owed = new Map<number, number>();
  private frame = 0;

  constructor(private readonly patience: number) {}

  get size(): number {
    return this.owed.size;
  }

  // Owed from this frame on (something owed already keeps its place).
  add(id: number): void {
    if (!this.owed.has(id)) this.owed.set(id, this.frame);
  }

  // No longer owed (gone); whether it was.
  delete(id: number): boolean {
    return this.owed.delete(id);
  }

  clear(): void {
    this.owed.clear();
  }

  // A new frame: what waited `patience` frames may wait no longer.
  nextFrame(): void {
    ++this.frame;
  }

  // Does what is owed, oldest first, until `deadline` (by `now`), and past
  // it what waited too long.
  work(deadline: number, now: () => number, each: (id: number) => void): void {
    for (const [id, since] of this.owed) {
      // The rest is younger still.
      if (this.frame - since < this.patience && now() > deadline) break;
      this.owed.delete(id);
      each(id);
    }
  }
}
