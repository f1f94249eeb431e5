// Where the command line puts each kind of message.
#include "cli/terminal_user_interface.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace ustconv {
namespace {

// Flushes what is still buffered, then reads from the start. The character is held as an int so
// that a byte 0xFF is not taken for EOF.
std::string ContentOf(std::FILE* file) {
  std::fflush(file);
  std::rewind(file);
  std::string content;
  for (int c; (c = std::fgetc(file)) != EOF;) content.push_back(static_cast<char>(c));
  return content;
}

TEST(TerminalUserInterfaceTest, EachKindGoesToItsStreamWithoutItsOuterLineBreaks) {
  struct Case {
    MessageKind kind;
    const char* text;
    const char* out;
    const char* err;
  };
  // Both errors and plain messages go to the error stream, and only information goes to the
  // output. The leading line break is dropped and a single one ends the text.
  const Case cases[] = {
      {MessageKind::kError, "\nERROR - can't open source file !!!\n", "", "ERROR - can't open source file !!!\n"},
      {MessageKind::kPlain, "\nWarning - can't open lib file !!!\n", "", "Warning - can't open lib file !!!\n"},
      {MessageKind::kInformation, "Convert Done.\n", "Convert Done.\n", ""},
  };
  for (const Case& c : cases) {
    // New files for each case, so that nothing shown earlier can be mistaken for this message.
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    ASSERT_TRUE(out != nullptr && err != nullptr);
    TerminalUserInterface ui("c0011.cue", std::nullopt, out, err, false);
    ui.Show(c.kind, c.text);
    EXPECT_EQ(ContentOf(out), c.out) << c.text;
    EXPECT_EQ(ContentOf(err), c.err) << c.text;
    std::fclose(out);
    std::fclose(err);
  }
}

}  // namespace
}  // namespace ustconv
