// What an import would take from a show text and leave behind, without a
// show written anywhere the user sees: the import runs into a private
// scratch folder inside TEMP, which goes again at the end.
#pragma once

#include <string>
#include <string_view>

#include "commands/commands.h"
#include "showtext/import_account.h"

namespace ustconv {

struct CheckResult {
  ConversionStatus status = kStatusSuccess;
  // The import's messages, one after the other, as it showed them.
  std::string messages;
  ImportAccount account;
};

CheckResult CheckShowText(const std::string& path, const ShowFamily& family, const Converters& converters);

}  // namespace ustconv
