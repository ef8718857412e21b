// The page's own words (its settings, dialogs and reports), in the languages
// the game is played in. The game's texts come from the game.
const TEXTS = {
  en: {
    settings: "Settings",
    close: "Close",
    sound: "Sound",
    effects: "Effects",
    mute: "Mute",
    volume: "Volume",
    numbers: "Numbers",
    letters: "Letters",
    scientific: "Scientific",
    engineering: "Engineering",
    language: "Language",
    display: "Display",
    reduceMotion: "Reduce motion",
    vibration: "Vibration",
    reminders: "Reminders",
    about: "About",
    version: "Version",
    save: "Save",
    hotkeys: "Keys",
    hotkeyTab: "Tab / Shift+Tab: move between controls",
    hotkeyEnter: "Enter or Space: press",
    hotkeyEscape: "Escape: close the top window",
    hotkeySettings: "S: settings",
    hotkeyUpgrade: "U: buy the cheapest upgrade",
    hotkeyLevel: "L: level up",
    awayTitle: "While you were away",
    awayFor: "Away for {time}",
    awayCapped: "The 3-hour limit was reached: 3 h are paid.",
    awayPaid: "Paid for {time} of selling.",
    awayLine: "Checkout {n}",
    awayTotal: "In all",
    awayDoubled: "With an ad",
    hours: "{h} h {m} min",
    minutes: "{m} min",
    forfeitTitle: "Close without collecting?",
    restartTitle: "Start the game again without collecting?",
    forfeitText: "The {amount} earned while you were away will be lost.",
    forfeitGo: "Lose it",
    forfeitKeep: "Keep it",
    recoveryTitle: "The save does not open",
    recoveryText: "Choose a backup to play on. The damaged save is kept aside as it is.",
    recoveryNone: "No backup opens either.",
    restore: "Restore",
    restoreTitle: "Restore this backup?",
    restoreText: "The game goes on from {time} with ${money}; what came later is not in it.",
    cancel: "Cancel",
    restored: "Restored. The game starts…",
    backup: "Backup",
    exportSave: "Export the save",
  },
  ru: {
    settings: "Настройки",
    close: "Закрыть",
    sound: "Звук",
    effects: "Эффекты",
    mute: "Без звука",
    volume: "Громкость",
    numbers: "Числа",
    letters: "Буквы",
    scientific: "Научная",
    engineering: "Инженерная",
    language: "Язык",
    display: "Экран",
    reduceMotion: "Меньше движения",
    vibration: "Вибрация",
    reminders: "Напоминания",
    about: "О игре",
    version: "Версия",
    save: "Сохранение",
    hotkeys: "Клавиши",
    hotkeyTab: "Tab / Shift+Tab: к следующей кнопке",
    hotkeyEnter: "Enter или пробел: нажать",
    hotkeyEscape: "Escape: закрыть верхнее окно",
    hotkeySettings: "S: настройки",
    hotkeyUpgrade: "U: купить самое дешёвое улучшение",
    hotkeyLevel: "L: новый уровень",
    awayTitle: "Пока вас не было",
    awayFor: "Вас не было {time}",
    awayCapped: "Достигнут предел в 3 часа: оплачено 3 ч.",
    awayPaid: "Оплачено {time} продаж.",
    awayLine: "Касса {n}",
    awayTotal: "Всего",
    awayDoubled: "С рекламой",
    hours: "{h} ч {m} мин",
    minutes: "{m} мин",
    forfeitTitle: "Закрыть, не забрав?",
    restartTitle: "Перезапустить игру, не забрав?",
    forfeitText: "{amount}, заработанные без вас, пропадут.",
    forfeitGo: "Отказаться",
    forfeitKeep: "Оставить",
    recoveryTitle: "Сохранение не открывается",
    recoveryText: "Выберите резервную копию. Повреждённое сохранение останется в стороне как есть.",
    recoveryNone: "Ни одна копия тоже не открывается.",
    restore: "Восстановить",
    restoreTitle: "Восстановить эту копию?",
    restoreText: "Игра продолжится с {time}, ${money}; того, что было позже, в ней нет.",
    cancel: "Отмена",
    restored: "Восстановлено. Игра начинается…",
    backup: "Копия",
    exportSave: "Выгрузить сохранение",
  },
} as const;

export type TextKey = keyof (typeof TEXTS)["en"];

let language: keyof typeof TEXTS = "en";

export function setPageLanguage(value: string): void {
  language = value === "ru" ? "ru" : "en";
}

// The text with its {name} places filled in.
export function t(key: TextKey, values: Record<string, string | number> = {}): string {
  return TEXTS[language][key].replace(/\{(\w+)\}/g, (_, name: string) => String(values[name] ?? ""));
}

export function duration(seconds: number): string {
  const total = Math.max(0, Math.round(seconds / 60));
  const h = Math.floor(total / 60);
  const m = total % 60;
  return h > 0 ? t("hours", { h, m }) : t("minutes", { m });
}
