/*
 * Makes the converters that RunConverter calls, choosing a family's export or import by the flow.
 */
#include "binary/disk_files.h"
#include "binary/file_system.h"
#include "commands/commands.h"
#include "showfile/show_family.h"

namespace ustconv {

Converters ShowConverters() {
  return {[](const ShowFamily& family, CommandFlow flow, const ConversionRun& run) {
    DiskFiles disk;
    return flow == CommandFlow::kExport ? family.Export(run, disk) : family.Import(run, disk);
  }};
}

Converters ShowConverters(FileSystem& files) {
  // The same files go to the lambda and the struct, so the plan is checked where the run writes.
  return {[&files](const ShowFamily& family, CommandFlow flow, const ConversionRun& run) {
            return flow == CommandFlow::kExport ? family.Export(run, files) : family.Import(run, files);
          },
          &files};
}

}  // namespace ustconv
