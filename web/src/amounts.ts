// Amounts of money as the game writes them ("1.5K", "3.2aa", "1.23e15",
// "12.3E15", "0", ",5" in a culture with a decimal comma), read back with the
// span of amounts each text stands for, and written the same way.

const SUFFIXES = ["", "K", "M", "B", "T", "aa", "ab", "ac", "ad", "ae", "af", "ag", "ah", "ai", "aj", "ak", "al"];

export type Notation = "letters" | "scientific" | "engineering";

export interface Amount {
  value: number;
  // Every amount that the game writes as this text lies in [low, high).
  low: number;
  high: number;
  notation: Notation;
  separator: string; // the decimal separator, when the text shows one
}

const LETTERS = /^(-?\d*(?:[.,]\d+)?)([A-Za-z]{0,2})$/;
const POWER = /^(\d+(?:[.,]\d+)?)([eE])(\d+)$/;

// The amount a text of the game stands for, or undefined when it is no amount
// ("Max", "Free", an empty text).
export function readAmount(text: string): Amount | undefined {
  const plain = text.replace(/\s+/g, "");
  const separator = /,/.test(plain) ? "," : ".";
  const power = POWER.exec(plain);
  if (power) {
    const value = Number(power[1].replace(",", ".")) * 10 ** Number(power[3]);
    // Three significant digits.
    const half = 0.5 * 10 ** (Math.floor(Math.log10(value)) - 2);
    return { value, low: value - half, high: value + half, notation: power[2] === "e" ? "scientific" : "engineering", separator };
  }
  const letters = LETTERS.exec(plain);
  if (!letters || letters[1] === "" || letters[1] === "-") return undefined;
  const index = SUFFIXES.indexOf(letters[2]);
  if (index < 0) return undefined;
  const unit = 1000 ** index;
  const value = Number(letters[1].replace(",", ".")) * unit;
  if (!Number.isFinite(value)) return undefined;
  // One decimal at most, rounded.
  const half = 0.05 * unit;
  return { value, low: value - half, high: value + half, notation: "letters", separator };
}

// One decimal at most, no trailing zero, no zero before the separator.
function hashDotHash(v: number, separator: string): string {
  const rounded = Math.round(v * 10) / 10;
  if (rounded === 0) return "";
  let text = rounded.toFixed(1).replace(/\.0$/, "");
  if (text.startsWith("0.")) text = text.slice(1);
  return text.replace(".", separator);
}

// An amount as the game writes it, in the notation and with the separator given.
export function writeAmount(amount: number, notation: Notation, separator: string): string {
  if (notation !== "letters" && amount >= 1000 && Number.isFinite(amount)) {
    const engineering = notation === "engineering";
    let exponent = Math.floor(Math.log10(amount));
    for (let attempt = 0; attempt < 2; attempt++) {
      const shown = engineering ? exponent - (((exponent % 3) + 3) % 3) : exponent;
      const whole = exponent - shown + 1;
      const decimals = 3 - whole;
      const scale = 10 ** decimals;
      const rounded = Math.round((amount / 10 ** shown) * scale) / scale;
      if (rounded >= 10 ** whole && attempt === 0) {
        exponent += 1;
        continue;
      }
      let mantissa = rounded.toFixed(decimals);
      if (mantissa.includes(".")) mantissa = mantissa.replace(/0+$/, "").replace(/\.$/, "");
      return mantissa.replace(".", separator) + (engineering ? "E" : "e") + shown;
    }
  }
  let i = 0;
  let v = amount;
  while (i + 1 < SUFFIXES.length && v >= 1000) {
    v /= 1000;
    i += 1;
  }
  return hashDotHash(v, separator) + SUFFIXES[i];
}

// How much more than `have` the price asks, when the texts tell it for sure:
// undefined when the money may already cover it or the texts are no amounts.
export function shortBy(have: Amount | undefined, price: Amount | undefined): number | undefined {
  if (!have || !price || have.high > price.low) return undefined;
  return price.value - have.value;
}
