// The world's owed updates: done oldest first within a frame's time, what
// waited too long done whatever the time, and what is gone not done at all.
import { test } from "node:test";
import assert from "node:assert/strict";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";
import { buildSync } from "esbuild";

const web = join(dirname(fileURLToPath(import.meta.url)), "..");
const code = buildSync({ entryPoints: [join(web, "src", "Backlog.ts")], bundle: true, format: "esm", write: false }).outputFiles[0].text;
const { Backlog } = await import(`data:text/javascript,${encodeURIComponent(code)}`);

// A frame of `slots` units of time, each piece of work one unit.
function frame(backlog, slots) {
  backlog.nextFrame();
  let clock = 0;
  const done = [];
  backlog.work(slots, () => clock, (id) => {
    done.push(id);
    clock += 1;
  });
  return done;
}

test("work is done oldest first within the frame's time, and nothing waits past its patience", () => {
  const b = new Backlog(2);
  for (const id of [1, 2, 3, 4, 5]) b.add(id);
  // Owed again keeps its place; gone is not done.
  b.add(1);
  b.delete(3);
  assert.deepEqual(frame(b, 2), [1, 2, 4], "the time runs out after the piece that began within it");
  b.add(6);
  b.add(2);
  // 5 has waited two frames now: done though the frame has no time.
  assert.deepEqual(frame(b, 0), [5]);
  assert.deepEqual(frame(b, 0), [6, 2], "their turn came as well");
  assert.equal(b.size, 0);
  assert.deepEqual(frame(b, 5), []);
});

test("without a time limit everything owed is done at once, and a cleared backlog owes nothing", () => {
  const b = new Backlog(3);
  for (let id = 0; id < 100; ++id) b.add(id);
  assert.equal(frame(b, Infinity).length, 100);
  b.add(7);
  b.clear();
  for (let i = 0; i < 4; ++i) assert.deepEqual(frame(b, 0), [], `frame ${i}`);
});

// The plain form of the same rules (an ordered map of thing → frame owed).
class Plain {
  owed = new Map();
  frame = 0;
  constructor(patience) { this.patience = patience; }
  get size() { return this.owed.size; }
  add(id) { if (!this.owed.has(id)) this.owed.set(id, this.frame); }
  delete(id) { return this.owed.delete(id); }
  forget(id) { return this.owed.delete(id); }
  nextFrame() { ++this.frame; }
  work(deadline, now, each) {
    for (const [id, since] of this.owed) {
      if (this.frame - since < this.patience && now() > deadline) break;
      this.owed.delete(id);
      each(id);
    }
  }
}

test("a long backlog does what the plain rules do, through hundreds of frames of things owed, done elsewhere and gone", () => {
  // A fixed sequence of pseudo-random numbers, so that a failure repeats.
  let seed = 12345;
  const random = (n) => ((seed = (seed * 1103515245 + 12345) % 2147483648) % n);
  const b = new Backlog(3);
  const plain = new Plain(3);
  for (let f = 0; f < 400; ++f) {
    // Up to several hundred things a frame, more than the ring first holds.
    for (let k = random(700); k > 0; --k) {
      const id = random(2000);
      const what = random(10);
      if (what < 7) (b.add(id), plain.add(id));
      else if (what < 9) assert.equal(b.delete(id), plain.delete(id), `frame ${f}: delete ${id}`);
      else assert.equal(b.forget(id), plain.forget(id), `frame ${f}: forget ${id}`);
    }
    const slots = random(4) === 0 ? 0 : random(200);
    assert.deepEqual(frame(b, slots), frame(plain, slots), `frame ${f}`);
    assert.equal(b.size, plain.size, `frame ${f}: owed`);
  }
});
