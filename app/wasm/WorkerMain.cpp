// The game for a browser's Web Worker: the same session and play loop as
// `dulcora play`, its page reached through postMessage instead of a socket.
// The worker's script (web/src/gameWorker.ts) owns the event loop: it calls
// dulcora_tick whenever the next frame is due, hands over the page's
// messages, and keeps the save file durable between frames.
#include <emscripten.h>
#include <sqlite3.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <iostream>
#include <memory>
#include <nlohmann/json.hpp>
#include <string>

#include "app/PlayLoop.h"
#include "app/ScriptCommand.h"
#include "app/wasm/WorkerLink.h"
#include "app/GameComponents.h"
#include "app/GameSession.h"
#include "services/SqliteStore.h"
#include "host/TypeCatalog.h"
#include "host/TypeRegistry.h"

namespace {

using SteadyClock = std::chrono::steady_clock;

// The game's data, embedded in the module, and the save on the worker's
// file system (kept durable by the worker's script).
constexpr const char* kScene = "/dulcora/scene/dulcora.json";
constexpr const char* kConfig = "/dulcora/config/dulcora.json";
constexpr const char* kSave = "/save/save.db";

struct Game {
  dulcora::TypeRegistry types;
  dulcora::WorkerLink link;
  std::atomic<bool> stop{false};
  std::unique_ptr<dulcora::GameSession> session;
  std::unique_ptr<dulcora::PlayLoop> loop;
  bool ended = false;
};

Game& TheGame() {
  static Game game;
  return game;
}

std::string result;

const char* Keep(std::string text) {
  result = std::move(text);
  return result.c_str();
}

}  // namespace

extern "C" {

// Starts the game on the save file; `overrides` is a JSON array of
// "KEY=VALUE" settings (the time server's URL among them). Returns "" or
// why the game cannot start.
EMSCRIPTEN_KEEPALIVE const char* dulcora_start(const char* overrides) {
  Game& g = TheGame();
  if (g.session) return Keep("the game is already running");
  dulcora::RegisterHostComponents(g.types);
  dulcora::RegisterGameComponents(g.types);

  dulcora::ScriptCommand::Common common;
  common.scene = kScene;
  common.config = kConfig;
  common.save = kSave;
  const auto list = nlohmann::json::parse(overrides, nullptr, false);
  if (list.is_array())
    for (const auto& item : list)
      if (item.is_string()) common.overrides.push_back(item.get<std::string>());

  std::string error;
  dulcora::SessionOptions s;
  if (!dulcora::ScriptCommand::BuildSession(common, s, error)) return Keep(error);
  s.scripted = false;
  s.echoLog = true;
  s.savedCulture = true;
  std::filesystem::create_directories(std::filesystem::path(kSave).parent_path());
  g.session = dulcora::GameSession::Create(std::move(s), g.types, error);
  if (!g.session) return Keep(error);
  if (const auto errors = g.session->Start(); !errors.empty()) {
    std::string all;
    for (const auto& e : errors) all += (all.empty() ? "" : "; ") + e;
    g.session.reset();
    return Keep(all);
  }
  g.loop = std::make_unique<dulcora::PlayLoop>(*g.session, g.link, g.stop, 0.0, std::cout);
  g.loop->Begin(SteadyClock::now());
  g.link.Connect();
  return Keep("");
}

// A message of the page, as it would come over the WebSocket.
EMSCRIPTEN_KEEPALIVE void dulcora_receive(const char* text) {
  Game& g = TheGame();
  if (g.loop && !g.ended) g.link.Receive(text);
}

// Runs the frames that are due; returns the milliseconds until the next one,
// or -1 once the game has ended (its quit event ran).
EMSCRIPTEN_KEEPALIVE double dulcora_tick() {
  Game& g = TheGame();
  if (!g.loop || g.ended) return -1;
  const auto now = SteadyClock::now();
  if (!g.loop->Tick(now)) {
    g.loop->End();
    g.ended = true;
    return -1;
  }
  const double wait =
      std::chrono::duration<double, std::milli>(g.loop->nextFrame() - SteadyClock::now()).count();
  return wait > 0 ? wait : 0;
}

// Ends the game as closing the application does (the quit event, the save
// committed).
EMSCRIPTEN_KEEPALIVE void dulcora_end() {
  Game& g = TheGame();
  if (!g.loop || g.ended) return;
  g.loop->End();
  g.ended = true;
}

// Folds the write-ahead log of a copy of the save at `path` into the file,
// so that the one file is the whole save. Returns "" or why not.
EMSCRIPTEN_KEEPALIVE const char* dulcora_fold_save(const char* path) {
  sqlite3* db = nullptr;
  if (sqlite3_open_v2(path, &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
    const std::string why = db != nullptr ? sqlite3_errmsg(db) : "cannot open";
    sqlite3_close(db);
    return Keep(why);
  }
  char* message = nullptr;
  const int rc = sqlite3_exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, &message);
  std::string why = rc == SQLITE_OK ? "" : (message != nullptr ? message : "checkpoint failed");
  sqlite3_free(message);
  if (sqlite3_close(db) != SQLITE_OK && why.empty()) why = "cannot close";
  return Keep(why);
}

// Whether the file at `path` is a save this game may open: the same checks
// as any save (another program's database, a newer format and a damaged
// file are refused). Returns "" or why not.
EMSCRIPTEN_KEEPALIVE const char* dulcora_check_save(const char* path) {
  std::string why;
  auto store = dulcora::SqliteStore::Open(path, why);
  if (!store) return Keep(why.empty() ? "not a save of this game" : why);
  store.reset();
  return Keep("");
}

}  // extern "C"
