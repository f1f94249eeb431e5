#include "cli/inspect_subcommand.h"

#include <cstdio>
#include <memory>
#include <string>

#include "cli/exit_status.h"
#include "showtext/json.h"
#include "commands/inspect.h"
#include "showtext/formatting.h"

namespace ustconv {

namespace {

struct InspectOptions {
  std::string file;
  bool json = false;
  bool levels = false;
};

std::string CompanionList(const InspectedRecord& record, const char* separator) {
  std::string list;
  for (std::string_view name : CompanionNames(record.companion_flags)) {
    if (!list.empty()) list += separator;
    list += name;
  }
  return list;
}

template <typename Item, typename Format>
void PrintLevelLine(std::FILE* out, const char* label, const std::vector<Item>& items, Format format) {
  if (items.empty()) return;
  std::fprintf(out, "          %-10s", label);
  for (const Item& item : items) std::fprintf(out, " %s", format(item).c_str());
  std::fputs("\n", out);
}

void PrintText(std::FILE* out, const std::string& path, const ShowFileInspection& inspection) {
  std::fprintf(out, "%s: %s %s\n", path.c_str(), inspection.family.c_str(), inspection.file_kind.c_str());
  std::fputs("header\n", out);
  for (const InspectedField& field : inspection.header) {
    std::fprintf(out, "  %-28s %ld\n", field.name.c_str(), field.value);
  }
  if (!inspection.records.empty()) {
    std::fputs("records\n", out);
    std::fprintf(out, "  %8s  %-22s %6s %4s %6s  %s\n", "offset", "kind", "number", "list", "length", "companions");
  }
  for (const InspectedRecord& record : inspection.records) {
    std::string kind(RecordKindName(record.type));
    if (kind == "unknown") {
      char hex[16];
      std::snprintf(hex, sizeof hex, " (0x%02X)", record.type);
      kind += hex;
    }
    std::fprintf(out, "  %8zu  %-22s %6s %4d %6zu  %s", record.offset, kind.c_str(),
                 FormatOneDecimal(record.number).c_str(), record.cue_list, record.length,
                 CompanionList(record, ",").c_str());
    if (record.text && !record.text->empty()) std::fprintf(out, "  \"%s\"", record.text->c_str());
    std::fputs("\n", out);
    if (!record.levels_decoded) continue;
    auto level = [](const InspectedLevel& l) { return std::to_string(l.number) + "@" + std::to_string(l.level); };
    PrintLevelLine(out, "channels", record.channels, level);
    PrintLevelLine(out, "scrollers", record.scrollers, level);
    std::size_t i = 0;
    while (i < record.spot_values.size()) {
      const int spot = record.spot_values[i].spot;
      std::vector<InspectedSpotValue> values;
      for (; i < record.spot_values.size() && record.spot_values[i].spot == spot; ++i) values.push_back(record.spot_values[i]);
      const std::string label = std::string("spot ").append(std::to_string(spot));
      PrintLevelLine(out, label.c_str(), values, [](const InspectedSpotValue& v) {
        return std::to_string(v.slot) + "@" + std::to_string(v.value);
      });
    }
  }
  if (inspection.damage) {
    std::fprintf(out, "damaged at offset %zu: %s\n", inspection.damage->offset, inspection.damage->reason.c_str());
  }
}

void PrintJson(std::FILE* out, const std::string& path, const ShowFileInspection& inspection) {
  std::fprintf(out, "{\n  \"file\": %s,\n  \"family\": %s,\n  \"kind\": %s,\n  \"header\": {", JsonFileName(path).c_str(),
               JsonString(inspection.family).c_str(), JsonString(inspection.file_kind).c_str());
  for (std::size_t i = 0; i < inspection.header.size(); ++i) {
    std::fprintf(out, "%s\n    %s: %ld", i == 0 ? "" : ",", JsonString(inspection.header[i].name).c_str(),
                 inspection.header[i].value);
  }
  std::fputs("\n  },\n  \"records\": [", out);
  for (std::size_t r = 0; r < inspection.records.size(); ++r) {
    const InspectedRecord& record = inspection.records[r];
    std::fprintf(out, "%s\n    {\"offset\": %zu, \"type\": %d, \"kind\": %s, \"number\": %s, \"cue_list\": %d, \"length\": %zu",
                 r == 0 ? "" : ",", record.offset, record.type, JsonString(RecordKindName(record.type)).c_str(),
                 JsonString(FormatOneDecimal(record.number)).c_str(), record.cue_list, record.length);
    if (record.has_companion_flags) {
      std::fprintf(out, ", \"companion_flags\": %d, \"companions\": [", record.companion_flags);
      const auto names = CompanionNames(record.companion_flags);
      for (std::size_t i = 0; i < names.size(); ++i) {
        std::fprintf(out, "%s%s", i == 0 ? "" : ", ", JsonString(names[i]).c_str());
      }
      std::fputs("]", out);
    }
    if (record.text) std::fprintf(out, ", \"text\": %s", JsonString(*record.text).c_str());
    if (record.levels_decoded) {
      auto levels = [out](const char* name, const std::vector<InspectedLevel>& items) {
        std::fprintf(out, ", \"%s\": [", name);
        for (std::size_t i = 0; i < items.size(); ++i) {
          std::fprintf(out, "%s{\"number\": %d, \"level\": %d}", i == 0 ? "" : ", ", items[i].number, items[i].level);
        }
        std::fputs("]", out);
      };
      levels("channels", record.channels);
      levels("scrollers", record.scrollers);
      std::fputs(", \"spot_values\": [", out);
      for (std::size_t i = 0; i < record.spot_values.size(); ++i) {
        const InspectedSpotValue& v = record.spot_values[i];
        std::fprintf(out, "%s{\"spot\": %d, \"slot\": %d, \"value\": %d}", i == 0 ? "" : ", ", v.spot, v.slot, v.value);
      }
      std::fputs("]", out);
    }
    std::fputs("}", out);
  }
  std::fputs("\n  ],\n  \"damage\": ", out);
  if (inspection.damage) {
    std::fprintf(out, "{\"offset\": %zu, \"reason\": %s}\n}\n", inspection.damage->offset,
                 JsonString(inspection.damage->reason).c_str());
  } else {
    std::fputs("null\n}\n", out);
  }
}

int RunInspect(const InspectOptions& options) {
  std::string error;
  std::optional<ShowFileInspection> inspection = InspectShowFile(options.file, options.levels, error);
  if (!inspection) {
    // A script reading the JSON learns of the failure from it as well.
    if (options.json) {
      std::printf("{\n  \"file\": %s,\n  \"failure\": %s\n}\n", JsonFileName(options.file).c_str(),
                  JsonString(error).c_str());
    }
    std::fprintf(stderr, "ustconv: %s\n", error.c_str());
    return kExitFailure;
  }
  if (options.json) {
    PrintJson(stdout, options.file, *inspection);
  } else {
    PrintText(stdout, options.file, *inspection);
  }
  std::fflush(stdout);
  if (inspection->damage) {
    std::fprintf(stderr, "ustconv: %s is damaged at offset %zu: %s\n", options.file.c_str(),
                 inspection->damage->offset, inspection->damage->reason.c_str());
    return kExitFailure;
  }
  return kExitSuccess;
}

}  // namespace

void AddInspectSubcommand(CLI::App& app, int* exit_status) {
  auto options = std::make_shared<InspectOptions>();
  CLI::App* sub = app.add_subcommand("inspect", "what a Quill or R8 show file (.cue, .lib, ...) holds");
  sub->add_option("FILE", options->file, "the show file")->required();
  sub->add_flag("--json", options->json, "the same as one JSON object, for scripts");
  sub->add_flag("--levels", options->levels,
                "also the decoded channel and scroller levels (0 to 255) and spot values (Quill attribute slot or "
                "R8 section @ value) of every cue and library entry");
  sub->footer(
      "Shows the header fields by name, then one line per record: its offset, kind, number, cue list,\n"
      "length and companion flags. A damaged file is shown as far as it can be read, with the offset\n"
      "and the reason where reading stopped, and the exit status is 1.\n"
      "\n"
      "Examples:\n"
      "  ustconv inspect c0021.cue\n"
      "  ustconv inspect --levels v0011.cue\n"
      "  ustconv inspect --json c0021.lib | python3 -m json.tool\n");
  sub->callback([options, exit_status] { *exit_status = RunInspect(*options); });
}

}  // namespace ustconv
