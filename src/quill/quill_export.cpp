// Quill show to show text. The cue file and its companions are read whole
// into memory; the text is written from start to end in one pass.
#include "quill/quill_export.h"

#include <memory>
#include <new>
#include <optional>
#include <utility>
#include <vector>

#include "binary/disk_files.h"
#include "binary/file_system.h"
#include "quill/quill_export_records.h"
#include "quill/quill_failures.h"
#include "quill/quill_files.h"
#include "quill/quill_inspect.h"
#include "showtext/entry_list.h"
#include "showtext/formatting.h"
#include "showtext/text_file.h"

namespace ustconv {

namespace {

using quill::QuillFileHeader;

// Turns a show into text: Export builds one QuillShowExport, Run checks the paths and the cue
// file's header, and WriteShow then writes the header, patch, device, cue and library parts in
// that order. The cue file's header governs the rest, as its counts bound the loops here and
// decide which blocks appear. The text passes through one ShowTextWriter into a staged output that
// Run commits only after WriteShow has succeeded, so a failure midway leaves half a text in the
// stage and none at the destination. Failures are reported where they are found, and their status
// is handed up unchanged.
void WriteHeaderDivision(ShowTextWriter& out, const QuillFileHeader& header, const std::string& play_text) {
  out.Write("MANUFACTURER\t KARDENTIS\n");
  out.Write(quill::IsQuillDiskVersion(header.disk_version) ? "CONSOLE\t QUILL\n" : "CONSOLE\t MERIDIAN\n");
  out.Print("$DISKVER\t %d\n", header.disk_version);
  if (!play_text.empty()) {
    // ShowControlBytes changes the string in place, so it works on a copy and the caller's text
    // stays as read.
    std::string shown = play_text;
    ShowControlBytes(shown);
    out.Print("$PLAYTEXT\t %s\n", shown.c_str());
  }
  out.Print("SET CHANNELS   %d\n", header.channels);
  // From disk version 14 on, the dimmer count comes from this header. For 13 and below,
  // WritePatchDivision writes the same line from the patch file's own count, so the two tests must
  // stay complementary or the line appears twice or not at all.
  if (header.disk_version >= 14) out.Print("SET DIMMERS    %d\n", header.dimmers);
  out.Print("SET $SPOTS     %d\n", header.spots);
  out.Print("SET $SPOTS_L   %d\n", header.spots);
  out.Print("SET $SCROLLERS %d\n", header.scrollers);
  out.Print("SET $FRAMES    %d\n", header.frames_per_scroller);
  out.Print("SET $INPUT     %d\n", header.inputs);
}

// Every table is read as the patch file lays it out; a list stops where its table ends.
void WritePatchDivision(ShowTextWriter& out, const QuillFileHeader& header, const quill::PatchFileContents& patch) {
  const std::size_t spots = header.spots;
  const int channels = header.channels;
  if (spots != 0) {
    EntryList list(out, "\n$PATCHXY       ", 10);
    // Bounded by both the header's count and the table's length, so a short table ends the list
    // early instead of being read past its end. Both numbers are stored from 0 and printed from 1:
    // a setting of 4 for the first spot gives "1<5".
    for (std::size_t spot = 0; spot < spots && spot < patch.xy_settings.size(); ++spot) {
      list.BeginEntry();
      out.Print("%zu<%d ", spot + 1, patch.xy_settings[spot] + 1);
    }
  }
  if (channels != 0) {
    if (header.disk_version <= 13) out.Print("\nSET DIMMERS    %d", patch.dimmer_count);
    // The one dimmer table holds two kinds of patch, told apart by the channel number: up to the
    // header's channel count it is an ordinary channel, above it a scroller. It is therefore
    // walked twice, once for each block, with opposite tests, so that a dimmer lands in exactly
    // one of them. A dimmer whose channel is 0 passes the first test and is listed as "0<n@100".
    EntryList dimmers(out, "\nPATCH          1  ", 5);
    for (std::size_t dimmer = 0; dimmer < patch.dimmer_patch.size(); ++dimmer) {
      const int channel = quill::PatchWordChannel(patch.dimmer_patch[dimmer]);
      if (channel > channels) continue;
      dimmers.BeginEntry();
      out.Print("%d<%zu@100 ", channel, dimmer + 1);
    }
    EntryList scrollers(out, "\n$PATCHSCRL     1  ", 5);
    for (std::size_t dimmer = 0; dimmer < patch.dimmer_patch.size(); ++dimmer) {
      const int channel = quill::PatchWordChannel(patch.dimmer_patch[dimmer]);
      if (channel <= channels) continue;
      scrollers.BeginEntry();
      // Scroller numbers follow straight on from the channels. With 100 channels, a word for
      // channel 103 on the fifth dimmer is written as "3<5@100".
      out.Print("%d<%zu@100 ", channel - channels, dimmer + 1);
    }
  }
  if (header.scrollers != 0) {
    EntryList list(out, "\n$SCRL2CHAN     ", 10);
    for (std::size_t s = 0; s < header.scrollers && s < patch.scroller_to_channel.size(); ++s) {
      list.BeginEntry();
      out.Print("%zu<%d ", s + 1, patch.scroller_to_channel[s] + 1);
    }
  }
  if (header.inputs != 0) {
    EntryList list(out, "\n$INP2CHAN      ", 10);
    for (std::size_t input = 0; input < header.inputs && input < patch.input_to_channel.size(); ++input) {
      int channel = patch.input_to_channel[input] + 1;
      if (channel > header.inputs) channel = 0;
      list.BeginEntry();
      out.Print("%zu<%d ", input + 1, channel);
    }
  }
  out.Write("\n");
}

void WriteDeviceDivision(ShowTextWriter& out, const QuillFileHeader& header, const quill::DeviceFile& devices) {
  constexpr int kItemsPerLine = 12;  // the opener counts as one of them
  for (std::size_t record = 0; record < quill::kDeviceRecords; ++record) {
    const std::uint8_t type = devices.DeviceType(record);
    if (type == quill::kNoDevice) continue;
    int count = 0;
    // Slot 0 is left out; the numbers printed are the slot's own index, with no 1 added.
    for (std::size_t slot = 1; slot < header.slots_per_spot; ++slot) {
      // The count starts at 0, so the first slot opens a line. Counting the opener keeps empty
      // slots from opening it again, and leaves room for 11 entries: opener 1, entries 2 to 12,
      // then the next slot finds 12 % 12 == 0 and starts a new line. The test comes before the
      // attribute is looked up, so a line may be opened with no entry after it.
      if (count % kItemsPerLine == 0) {
        out.Print("\n$DEVICEDEF\t %02d  ", type);
        ++count;
      }
      const std::uint8_t attribute = devices.AttributeNumber(record, quill::kFunctionTable[slot]);
      if (attribute == 0 || attribute == quill::kNoAttribute) continue;
      out.Print("%02zu<%02d ", slot, attribute);
      ++count;
    }
  }
  out.Write("\n");
  EntryList list(out, "\n$PATCHSPOT\t", 5);
  for (std::size_t spot = 0; spot < header.spots; ++spot) {
    const std::uint16_t patch = devices.spot_patch[spot];
    list.BeginEntry();
    // A spot names a device record, and the type printed is looked up through that record. The
    // patch word is split into its lower 12 bits, printed as they are, and its upper 4 bits,
    // printed from 1: 0x1005 becomes "5/2".
    out.Print("%zu=%d<%d/%d ", spot + 1, devices.DeviceType(devices.spot_device[spot]), patch & 0x0FFF,
              (patch >> 12) + 1);
  }
  out.Write("\n");
}

// The export of one show.
class QuillShowExport {
 public:
  // The companions' paths are derived once, from the source's path, so the check of the
  // destination in Run and the later reads use the same names. Source, destination, sinks and file
  // system are held by reference and must outlive the object.
  QuillShowExport(const std::string& source, const std::string& destination, MessageSink& messages,
                  ProgressSink& progress, FileSystem& files)
      : source_(source),
        destination_(destination),
        messages_(messages),
        progress_(progress),
        files_(files),
        library_path_(CompanionOf(files, source, ".lib")),
        play_text_path_(CompanionOf(files, source, ".txt")),
        patch_path_(CompanionOf(files, source, ".pat")),
        device_path_(CompanionOf(files, source, ".MIX")) {}

  ConversionStatus Run();

 private:
  ConversionStatus Fail(Failure failure, std::string_view detail = {}) {
    return quill::Report(messages_, Direction::kExport, failure, detail);
  }
  // A file of the show that is there but cannot be read whole: the refusal
  // says where, as an inspection of the file does.
  ConversionStatus RefuseDamagedShow(const std::string& path, std::span<const std::uint8_t> file,
                                     InspectedFileKind kind) {
    // The inspection runs on the bytes already in memory, so the place it names belongs to the
    // same data that the export refused.
    return Fail(Failure::kDamaged, DamageLine(path, quill::InspectQuillFile(file, kind, false)));
  }
  // A companion of another show, or of another version of this one (its
  // header counts otherwise than the cue file's), is damage too.
  bool CountsDisagree(std::span<const std::uint8_t> companion, const QuillFileHeader& header) const {
    ByteReader reader(companion);
    const QuillFileHeader own = quill::ReadFileHeader(reader);
    // A companion too short to hold a header does not count as disagreeing; false here means no
    // mismatch was found, not that the file is whole.
    return reader.ok() && !SameCounts(own, header);
  }
  ConversionStatus RefuseCompanion(const std::string& path) {
    return Fail(Failure::kDamaged, path);
  }
  // A companion, or nothing with `failure` set.
  std::optional<FileBytes> ReadCompanion(const std::string& path, InputFailure& failure) {
    // WriteShow uses one `failure` for all its reads, so its value means something only right
    // after a read that returned nothing.
    return ReadWholeFile(files_, path, kMaxShowFileSize, failure);
  }
  // After the header check: the rest of the run, the destination open.
  ConversionStatus WriteShow(ShowTextWriter& out, const QuillFileHeader& header, std::span<const std::uint8_t> cue_file,
                             const quill::CompanionIndex& companions);

  const std::string& source_;
  const std::string& destination_;
  MessageSink& messages_;
  ProgressSink& progress_;
  FileSystem& files_;
  const std::string library_path_;
  const std::string play_text_path_;
  const std::string patch_path_;
  const std::string device_path_;
};

ConversionStatus QuillShowExport::Run() {
  // Before anything is written: the text must not take the place of a file
  // of the show.
  if (auto read =
          ReadFileAt(files_, destination_, {&source_, &library_path_, &play_text_path_, &patch_path_, &device_path_})) {
    // `read` holds the path that the destination coincides with, and it goes into the message.
    return Fail(Failure::kDestinationIsRead, *read);
  }
  InputFailure failure;
  std::optional<FileBytes> cue_file = ReadWholeFile(files_, source_, kMaxShowFileSize, failure);
  // The source is read before the output is staged, so an unreadable show ends the run without an
  // output having been begun.
  if (!cue_file) return Fail(Failure::kCannotOpenSource, DescribeInputFailure(failure, source_));
  // Written aside: the destination changes only when the whole text is there.
  std::unique_ptr<StagedOutput> destination = files_.StageOutput(destination_);
  if (!destination) return Fail(Failure::kCannotOpenDestination, destination_);
  // The writer refers to the staged output and is declared after it, so that it is destroyed
  // first.
  ShowTextWriter writer(*destination);

  ByteReader reader(*cue_file);
  const QuillFileHeader header = quill::ReadFileHeader(reader);
  ConversionStatus status;
  // The reader's state is asked first, since the header's fields mean nothing if the file ended
  // inside them. WriteShow and the division writers rely on the limits checked here and do not
  // repeat them.
  if (reader.ok() && header.header_size == quill::kFileHeaderSize && quill::HeaderWithinLimits(header)) {
    // A cue file cut short has lost records, whatever the walk would make of the rest.
    const quill::CompanionIndex companions(*cue_file, header.file_word);
    status = companions.whole() ? WriteShow(writer, header, *cue_file, companions)
                                : RefuseDamagedShow(source_, *cue_file, InspectedFileKind::kCueFile);
  } else if (ByteReader(*cue_file).ReadU16LittleEndian() == kCompressedFileMark) {  // whole header or not
    // The mark is looked for only after the header has failed, with a fresh reader because the
    // first has already moved past the start of the file. It separates a compressed show from a
    // damaged one, which gets a different message.
    status = Fail(Failure::kCompressed);
  } else {
    status = RefuseDamagedShow(source_, *cue_file, InspectedFileKind::kCueFile);
  }
  // The failure has been reported by now, so the status is passed on without a second message.
  // Returning here skips the commit, and what was staged is dropped.
  if (status != kStatusSuccess) return status;
  // The order matters: the writer is closed before the commit, and if closing fails the commit is
  // not tried.
  if (!writer.Close() || !destination->Commit()) {
    return Fail(Failure::kCannotWriteDestination, destination_);
  }
  return kStatusSuccess;
}

ConversionStatus QuillShowExport::WriteShow(ShowTextWriter& out, const QuillFileHeader& header,
                                            std::span<const std::uint8_t> cue_file,
                                            const quill::CompanionIndex& companions) {
  InputFailure failure;
  // The library is written last but read first, so a library that cannot be read or belongs to
  // other counts stops the run before any text is produced. A missing one brings a warning, and
  // its blocks are left out at the end.
  std::optional<FileBytes> library_file = ReadCompanion(library_path_, failure);
  if (!library_file) {
    if (failure != InputFailure::kCannotOpen) {
      return Fail(Failure::kCannotOpenLibraryFile, DescribeInputFailure(failure, library_path_));
    }
    messages_.Show(MessageKind::kPlain, quill::kNoLibraryFileWarning);
  } else if (CountsDisagree(*library_file, header)) {
    return RefuseCompanion(library_path_);
  }

  // A companion that is there but cut short is a damaged show; only a
  // missing one is left out.
  std::string play_text;
  // A missing play text is passed over without a warning. The string then stays empty, and the
  // header division writes no $PLAYTEXT line, just as for a play text that is there but empty.
  if (auto play_text_file = ReadCompanion(play_text_path_, failure)) {
    if (CountsDisagree(*play_text_file, header)) return RefuseCompanion(play_text_path_);
    std::optional<std::string> text = quill::ReadPlayText(*play_text_file);
    if (!text) return RefuseDamagedShow(play_text_path_, *play_text_file, InspectedFileKind::kPlayTextFile);
    play_text = std::move(*text);
  } else if (failure != InputFailure::kCannotOpen) {
    return Fail(Failure::kCannotOpenPlayTextFile, DescribeInputFailure(failure, play_text_path_));
  }
  WriteHeaderDivision(out, header, play_text);

  std::optional<FileBytes> patch_file = ReadCompanion(patch_path_, failure);
  if (!patch_file) {
    // Unlike the other companions, the patch file is required: even one that cannot be opened ends
    // the export.
    return Fail(Failure::kCannotOpenPatchFile, DescribeInputFailure(failure, patch_path_));
  }
  if (CountsDisagree(*patch_file, header)) return RefuseCompanion(patch_path_);
  std::optional<quill::PatchFileContents> patch = quill::ReadPatchFile(*patch_file, header);
  if (!patch) return RefuseDamagedShow(patch_path_, *patch_file, InspectedFileKind::kPatchFile);
  WritePatchDivision(out, header, *patch);

  // Without a device file this stays as constructed. The device division is then left out, but the
  // record exporter below still receives the object.
  quill::DeviceFile devices;
  if (auto device_file = ReadCompanion(device_path_, failure)) {
    std::optional<quill::DeviceFile> read = quill::ReadDeviceFile(*device_file, header.header_size);
    if (!read) return RefuseDamagedShow(device_path_, *device_file, InspectedFileKind::kDeviceFile);
    devices = *read;
    WriteDeviceDivision(out, header, devices);
  } else if (failure != InputFailure::kCannotOpen) {
    return Fail(Failure::kCannotOpenDeviceFile, DescribeInputFailure(failure, device_path_));
  } else {
    messages_.Show(MessageKind::kPlain, quill::kNoDeviceFileWarning);
  }

  // The same exporter writes the cue blocks and then the library blocks, with the header and
  // devices settled above. Either call returning false is treated as damage in the file it was
  // reading; the text written so far is never committed.
  quill::RecordExporter records(header, devices, out);
  if (!records.WriteCueBlocks(cue_file, companions, progress_)) {
    return RefuseDamagedShow(source_, cue_file, InspectedFileKind::kCueFile);
  }
  if (library_file && !records.WriteLibraryBlocks(*library_file)) {
    return RefuseDamagedShow(library_path_, *library_file, InspectedFileKind::kLibraryFile);
  }
  out.Write("\n\nENDDATA\n");
  // The writes above are not checked one by one; the writer is asked once here, after the last of
  // them, whether any went wrong.
  if (!out.ok()) return Fail(Failure::kCannotWriteDestination, destination_);
  return kStatusSuccess;
}

}  // namespace

namespace quill {

ConversionStatus Export(const std::string& source, const std::string& destination, MessageSink& messages,
                        ProgressSink& progress, FileSystem& files) {
  // Running out of memory is turned into an ordinary reported status here, as the files are held
  // whole and a large show may exceed what is available. Other exceptions pass through to the
  // caller.
  try {
    QuillShowExport run(source, destination, messages, progress, files);
    return run.Run();
  } catch (const std::bad_alloc&) {
    // The files are closed and the destination untouched by then.
    return quill::Report(messages, Direction::kExport, Failure::kOutOfMemory);
  }
}

ConversionStatus Export(const std::string& source, const std::string& destination, MessageSink& messages,
                        ProgressSink& progress) {
  // The run keeps a reference to the file system, and this local one lives until the call below
  // has returned.
  DiskFiles files;
  return Export(source, destination, messages, progress, files);
}

}  // namespace quill

}  // namespace ustconv
