// The part of the window that no notch, rounded corner or home bar covers
// (the standalone app is drawn edge to edge: viewport-fit=cover). CSS knows
// the insets as env(safe-area-inset-*); a hidden probe placed at them tells
// the page, and is the whole window where the device has none.
let probe: HTMLElement | null = null;

export function safeArea(): { left: number; top: number; width: number; height: number } {
  if (!probe) {
    probe = document.createElement("div");
    probe.setAttribute("aria-hidden", "true");
    Object.assign(probe.style, {
      position: "fixed",
      top: "env(safe-area-inset-top, 0px)",
      right: "env(safe-area-inset-right, 0px)",
      bottom: "env(safe-area-inset-bottom, 0px)",
      left: "env(safe-area-inset-left, 0px)",
      visibility: "hidden",
      pointerEvents: "none",
    });
    document.body.appendChild(probe);
  }
  const r = probe.getBoundingClientRect();
  if (r.width <= 0 || r.height <= 0) return { left: 0, top: 0, width: window.innerWidth, height: window.innerHeight };
  return { left: r.left, top: r.top, width: r.width, height: r.height };
}
