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
    hints: "Hints",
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
    hints: "Подсказки",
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
  },
} as const;

export type TextKey = keyof (typeof TEXTS)["en"];

let language: keyof typeof TEXTS = "en";

export function setPageLanguage(value: string): void {
  language = value === "ru" ? "ru" : "en";
}

export function t(key: TextKey): string {
  return TEXTS[language][key];
}
