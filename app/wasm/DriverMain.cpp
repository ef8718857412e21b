// `dulcora script` compiled to WebAssembly, for Node: the same command line,
// the same driver, the same output as the native executable.
#include <CLI/CLI.hpp>

#include "app/ScriptCommand.h"
#include "core/GameComponents.h"
#include "host/TypeCatalog.h"
#include "host/TypeRegistry.h"
#include "host/example/ExampleComponents.h"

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
