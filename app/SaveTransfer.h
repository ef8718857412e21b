#pragma once
#include <filesystem>
#include <string>

namespace dulcora {

// Moving a save to and from another file: `dulcora save export|import`, and
// the save a page brings in.
class SaveTransfer {
 public:
  // Writes a copy of the save to `file`, which must not exist yet.
  static bool Export(const std::filesystem::path& save, const std::filesystem::path& file,
                     std::string& error);
  // Whether `file` may be imported: it opens as a save of ours (tried on a
  // copy). False with the reason, which names no file.
  static bool Check(const std::filesystem::path& file, std::string& error);
  // Replaces the save with a copy of `file` once it opens as a save of ours.
  // The save it replaces is backed up first (when it opens; a damaged one is
  // moved aside untouched). A save that a game is playing is refused. On any
  // failure the save is as it was. `note` tells where the old save went.
  static bool Import(const std::filesystem::path& file, const std::filesystem::path& save,
                     std::string& note, std::string& error);
};

}  // namespace dulcora
