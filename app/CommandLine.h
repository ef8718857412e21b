#pragma once
#include <functional>

namespace dulcora {

class TypeRegistry;

// The `dulcora` command line: play, script, timeserver, describe. The
// component types are the engine's and the game's; registerMore adds others
// (the engine's demo components, for its own tests).
int RunCommandLine(int argc, char** argv,
                   const std::function<void(TypeRegistry&)>& registerMore = {});

}  // namespace dulcora
