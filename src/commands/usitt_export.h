// The exports as plain USITT ASCII 3.0 for other consoles: each family's
// export writes its dialect into a private work directory, the family reads
// it into the show model, and one cue list of the model becomes the
// destination text (show/usitt_writer.h).
#pragma once

#include <optional>

#include "commands/commands.h"

namespace ustconv {

class FileSystem;

// `dialect` with every family's export writing plain USITT ASCII: cue list `list`,
// or the first one of the show. The work directory and the destination go
// through `files`, the one `dialect` uses; without it, on disk.
Converters PlainUsittConverters(Converters dialect, FileSystem& files, std::optional<unsigned> list);
Converters PlainUsittConverters(Converters dialect, std::optional<unsigned> list);

}  // namespace ustconv
