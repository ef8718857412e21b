// The `dulcora` program with the engine's demo components added, so that the
// engine's golden scripts and the example scene's browser test can play
// scene/example/example.json. Never shipped.
#include "app/CommandLine.h"
#include "host/tests/example/ExampleComponents.h"

int main(int argc, char** argv) {
  return dulcora::RunCommandLine(argc, argv, dulcora::RegisterExampleComponents);
}
