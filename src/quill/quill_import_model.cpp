#include "quill/quill_import_model.h"

namespace ustconv::quill {

QuillShowModel::QuillShowModel() {
  header.disk_version = kDefaultDiskVersion;
  for (std::size_t k = 0; k < input_to_channel.size(); ++k) input_to_channel[k] = static_cast<std::uint16_t>(k);
}

std::uint8_t ConsistentDiskVersion(const QuillShowModel& model) {
  std::uint8_t entries = model.extension_entries != 0 ? model.extension_entries : model.console_extension_entries;
  std::uint8_t version = model.header.disk_version;
  if (entries == 0 || ExtensionEntriesFor(version) == entries) return version;
  return entries == kQuillExtensionEntries ? kFirstQuillDiskVersion : kDefaultDiskVersion;
}

}  // namespace ustconv::quill
