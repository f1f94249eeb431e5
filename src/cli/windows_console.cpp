// windows.h first: shellapi.h builds on it.
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#include <shellapi.h>
#include <stdio.h>

#include "binary/windows_text.h"
#include "cli/console.h"

namespace ustconv {

namespace {

// The progress bar redraws its line with "\r\033[K".
void ShowEscapesOn(DWORD stream) {
  const HANDLE handle = GetStdHandle(stream);
  DWORD mode = 0;
  // The call fails for a stream redirected to a file or pipe, which is then left as it is.
  if (handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode)) {
    SetConsoleMode(handle, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
}

}  // namespace

Console::Console(int argc, char** argv) {
  int count = 0;
  // Takes the command line in UTF-16, as argv in the ANSI code page can lose characters. The array
  // is one block, released with LocalFree.
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (wide != nullptr) {
    for (int i = 0; i < count; ++i) arguments_.push_back(Utf8FromWide(wide[i]));
    LocalFree(wide);
  } else {
    arguments_.assign(argv, argv + argc);
  }
  // Pointers are taken only once the vector is complete: growing it could move the strings and
  // their short text.
  for (std::string& argument : arguments_) pointers_.push_back(argument.data());
  pointers_.push_back(nullptr);

  // Binary mode keeps "\n" from becoming "\r\n" and Ctrl-Z from ending the input.
  _setmode(_fileno(stdin), _O_BINARY);
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
  ShowEscapesOn(STD_OUTPUT_HANDLE);
  ShowEscapesOn(STD_ERROR_HANDLE);
}

}  // namespace ustconv
