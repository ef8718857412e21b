#pragma once
#include <optional>
#include <string>
#include <vector>

#include "host/Field.h"
#include "host/InputCommand.h"

namespace dulcora {

class HostRecords;
class Store;

// The pieces of a recording's lines that both the recorder and the replay
// read and write: the saved state, the host records and the touches.
class Recording {
 public:
  static constexpr const char* kFormat = "dulcora-recording";
  static constexpr int kVersion = 1;

  // Every key of the store with its kind and value.
  static Json StoreJson(const Store& store);
  // Writes StoreJson's keys into the store; false with the reason on a line
  // that is not one.
  static bool FillStore(const Json& keys, Store& store, std::string& error);

  // The host records a run reads (the culture chosen, the notification
  // schedule), those that exist.
  static Json RecordsJson(const HostRecords& records);
  static bool FillRecords(const Json& records, HostRecords& into, std::string& error);

  static Json TouchesJson(const std::vector<Touch>& touches);
  static std::optional<std::vector<Touch>> TouchesFrom(const Json& touches);
};

}  // namespace dulcora
