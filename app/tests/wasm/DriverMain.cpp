// `dulcora script` compiled to WebAssembly, for Node: the same command line,
// the same driver, the same output as the native programs, so the golden
// scripts prove the two builds one game. It has the engine's demo components
// too (those of dulcora_example), for the engine's own scripts.
#include <CLI/CLI.hpp>

#include "app/GameComponents.h"
#include "app/ScriptCommand.h"
#include "host/TypeCatalog.h"
#include "host/TypeRegistry.h"
#include "host/tests/example/ExampleComponents.h"

int main(int argc, char** argv) {
  CLI::App app{"Dulcora's headless driver (WebAssembly)"};
  app.require_subcommand(1);
  dulcora::ScriptCommand script(app);
  CLI11_PARSE(app, argc, argv);

  dulcora::TypeRegistry types;
  dulcora::RegisterHostComponents(types);
  dulcora::RegisterExampleComponents(types);
  dulcora::RegisterGameComponents(types);
  return script.Run(types);
}
