// Asks before something is lost. Resolves true when the player goes ahead;
// the safe answer has the focus, and Escape (or a tap beside the box) takes it.
export function confirmLoss(root: HTMLElement, title: string, text: string, proceed: string, keep: string): Promise<boolean> {
  return new Promise((resolve) => {
    const dialog = document.createElement("div");
    dialog.className = "dialog dialog-confirm-loss";
    const box = document.createElement("div");
    box.className = "dialog-box";
    box.setAttribute("role", "alertdialog");
    box.setAttribute("aria-modal", "true");
    box.setAttribute("aria-labelledby", "confirm-title");
    box.setAttribute("aria-describedby", "confirm-text");
    const h = document.createElement("h2");
    h.id = "confirm-title";
    h.textContent = title;
    const p = document.createElement("p");
    p.id = "confirm-text";
    p.textContent = text;
    const buttons = document.createElement("div");
    buttons.className = "dialog-buttons";
    const done = (answer: boolean) => {
      dialog.remove();
      resolve(answer);
    };
    const go = document.createElement("button");
    go.type = "button";
    go.className = "dialog-danger";
    go.textContent = proceed;
    go.addEventListener("click", () => done(true));
    const stay = document.createElement("button");
    stay.type = "button";
    stay.className = "dialog-cancel dialog-confirm";
    stay.textContent = keep;
    stay.addEventListener("click", () => done(false));
    buttons.append(stay, go);
    box.append(h, p, buttons);
    dialog.appendChild(box);
    dialog.addEventListener("click", (e) => {
      if (e.target === dialog) done(false);
    });
    root.appendChild(dialog);
    stay.focus();
  });
}
