// Writes the mix file of an R8 show text, from its $DEVICEDEF and
// $PATCHSPOT lines: make_example_mix examples/v0011.ust examples/v0011.MIX
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

#include "r8_fixture_writer.h"
#include "r8_import_mix_support.h"

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: make_example_mix SHOW.ust SHOW.MIX\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "make_example_mix: can't read %s\n", argv[1]);
    return 1;
  }
  const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  using namespace ustconv::r8;
  fixture::WriteBytes(argv[2], fixture::MixFileBytes(testing::MixFromShowText(text)));
  return 0;
}
