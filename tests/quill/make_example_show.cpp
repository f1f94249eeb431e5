// Writes the team's example Quill show: make_quill_example_show DIR/c0021
// gives DIR/c0021.cue, .lib, .pat, .txt and .MIX.
#include <cstdio>
#include <exception>

#include "quill/quill_fixture_writer.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: %s BASE (for example examples/c0021)\n", argv[0]);
    return 2;
  }
  try {
    ustconv::testing::quill_fixture::WriteShow(argv[1], ustconv::testing::quill_fixture::ExampleShow());
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s\n", error.what());
    return 1;
  }
  return 0;
}
