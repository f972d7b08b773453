// Small host files that a device of the virtual PC keeps between runs (the built-in TNC's
// parameters, as a TNC-2 keeps them in battery-backed RAM): read whole, and replaced whole
// through a temporary file in the same folder and a rename, so that a reader never finds
// half a file, whatever ends the program meanwhile. Plain host files, not DOS files: no
// end-of-file mark, no open-file list, and no service pass of the machine on the way.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace pc {

enum class HostFileRead { kRead, kMissing, kFailed };

// The whole file; kFailed also for a folder or a file larger than maxBytes.
HostFileRead ReadHostFile(const std::string& path, size_t maxBytes, std::string& contents);

// The file holds exactly the contents afterwards, or (false) is as it was: the new text is
// written beside it, flushed to the disk and renamed over it. A new file gets the mode
// the host's own tools give one; a replaced file keeps its mode.
bool ReplaceHostFile(const std::string& path, std::string_view contents);

}  // namespace pc
