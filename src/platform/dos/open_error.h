// The DOS error code of a host file that could not be opened, for the text and the binary
// files of the virtual DOS alike.
#pragma once

#include <string>

namespace pc {

// errno after a failed open of path: 2 file not found, 3 path not found (also when a folder
// of the path is missing), 4 too many open files, 101 disk write error, 5 for the rest.
int OpenErrorCode(int error, const std::string& path);

}  // namespace pc
