#pragma once
#include <iosfwd>
#include <string>

namespace dulcora {

class TypeRegistry;

// Plays a recording (see Recorder) headless, as fast as it goes, and compares
// the state with the recorded checksums. Prints one line: that the run was
// reproduced, or the first frame whose state differs.
class Replay {
 public:
  // 0: reproduced; 1: it differs; 2: the recording cannot be played.
  static int Run(const std::string& path, const TypeRegistry& types, std::ostream& out,
                 std::ostream& err);
};

}  // namespace dulcora
