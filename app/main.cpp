/*
 * Passes the arguments on; RunCommandLine's result becomes the exit code.
 */
#include "app/CommandLine.h"

int main(int argc, char** argv) {
  return dulcora::RunCommandLine(argc, argv);
}
