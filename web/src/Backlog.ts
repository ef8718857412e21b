// Work owed on things (objects the game changed), done oldest first as far
// as a frame's share of time goes; what waits longer than a few frames is
// done whatever the time (a burst of changes is spread over frames, and
// nothing is left behind for long).
//
// It is asked many times a frame and works through hundreds of things, so
// it keeps its memory: a ring of (thing, turn, frame) in the order they
// became owed, and for each thing owed its turn in the ring. A thing done
// or dropped leaves its entry in the ring, skipped when its turn comes (a
// map that grew and shrank every frame made new tables each time, garbage
// that lived long enough to cost the page its longest pauses).

// A ring entry: the thing, its turn, the frame it became owed in.
const ENTRY = 3;

export class Backlog {
  // Each thing's turn in the ring (-1: known, owed nothing).
  private readonly turns = new Map<number, number>();
  private turn = 0;
  private ring = new Float64Array(ENTRY * 256);
  private head = 0;
  private count = 0; // entries in the ring, live or stale
  private owedCount = 0;
  private frame = 0;

  constructor(private readonly patience: number) {}

  get size(): number {
    return this.owedCount;
  }

  // Owed from this frame on (something owed already keeps its place).
  add(id: number): void {
    if ((this.turns.get(id) ?? -1) >= 0) return;
    this.turns.set(id, this.turn);
    ++this.owedCount;
    if (ENTRY * this.count === this.ring.length) this.grow();
    const at = (this.head + ENTRY * this.count) % this.ring.length;
    this.ring[at] = id;
    this.ring[at + 1] = this.turn++;
    this.ring[at + 2] = this.frame;
    ++this.count;
  }

  // No longer owed (done elsewhere); whether it was.
  delete(id: number): boolean {
    if ((this.turns.get(id) ?? -1) < 0) return false;
    this.turns.set(id, -1);
    --this.owedCount;
    return true;
  }

  // Gone for good: not owed, and not remembered.
  forget(id: number): boolean {
    const was = this.delete(id);
    this.turns.delete(id);
    return was;
  }

  clear(): void {
    this.turns.clear();
    this.head = 0;
    this.count = 0;
    this.owedCount = 0;
  }

  // A new frame: what waited `patience` frames may wait no longer.
  nextFrame(): void {
    ++this.frame;
  }

  // Does what is owed, oldest first, until `deadline` (by `now`), and past
  // it what waited too long.
  work(deadline: number, now: () => number, each: (id: number) => void): void {
    while (this.count > 0) {
      const id = this.ring[this.head];
      const since = this.ring[this.head + 2];
      // An entry of a thing done since, or owed again later, is stale.
      if (this.turns.get(id) !== this.ring[this.head + 1]) {
        this.pop();
        continue;
      }
      // The rest is younger still.
      if (this.frame - since < this.patience && now() > deadline) break;
      this.pop();
      this.turns.set(id, -1);
      --this.owedCount;
      each(id);
    }
  }

  private pop(): void {
    this.head = (this.head + ENTRY) % this.ring.length;
    --this.count;
  }

  private grow(): void {
    const bigger = new Float64Array(this.ring.length * 2);
    for (let i = 0; i < this.count; ++i) {
      const at = (this.head + ENTRY * i) % this.ring.length;
      for (let k = 0; k < ENTRY; ++k) bigger[ENTRY * i + k] = this.ring[at + k];
    }
    this.ring = bigger;
    this.head = 0;
  }
}
