// The driver's command lines on any bytes, against the example scene and an
// in-memory save: every line runs or stops the script with a line error, and
// every output line is JSON.
#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>

#include "app/ScriptDriver.h"
#include "host/TypeRegistry.h"
#include "host/tests/example/ExampleComponents.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const dulcora::TypeRegistry* types = [] {
    auto* t = new dulcora::TypeRegistry();
    dulcora::RegisterHostComponents(*t);
    dulcora::RegisterExampleComponents(*t);
    return t;
  }();
  const std::string script(reinterpret_cast<const char*>(data), size);
  // Running frames is the game's work, not the parser's, and a long run would
  // only slow the search; a full disk would outlive the input.
  if (size > 2048 || script.find("frames") != std::string::npos ||
      script.find("advance") != std::string::npos || script.find("disk") != std::string::npos)
    return 0;
  dulcora::SessionOptions options;
  options.scenePath = std::string(DULCORA_SOURCE_DIR) + "/scene/example/example.json";
  options.clockStart = dulcora::DateTime::FromCivil(2026, 12, 23, 10, 0, 0);
  std::istringstream in(script);
  std::ostringstream out, err;
  {
    dulcora::ScriptDriver driver(options, *types, out, err);
    driver.Run(in);
  }
  std::istringstream lines(out.str());
  for (std::string line; std::getline(lines, line);) {
    if (!dulcora::Json::accept(line)) __builtin_trap();
  }
  return 0;
}
