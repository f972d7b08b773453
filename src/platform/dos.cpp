// Placeholder.
#include "platform/dos.h"
namespace pc {
int DosReset(DosFile&, std::string_view) { return kDosFileNotFound; }
int DosAppend(DosFile&, std::string_view) { return kDosFileNotFound; }
int DosRewrite(DosFile&, std::string_view) { return kDosAccessDenied; }
int DosRewriteWhole(DosFile&, std::string_view) { return kDosAccessDenied; }
int DosClose(DosFile&) { return kDosOk; }
int DosFlush(DosFile&) { return kDosOk; }
bool DosEof(DosFile&) { return true; }
int DosReadChar(DosFile&, uint8_t& ch) { ch = kEofMark; return kDosOk; }
int DosPeekChar(DosFile&, uint8_t& ch) { ch = kEofMark; return kDosOk; }
int DosReadLine(DosFile&, std::string& line, size_t) { line.clear(); return kDosOk; }
int DosWrite(DosFile&, std::string_view) { return kDosOk; }
int DosWriteChar(DosFile&, uint8_t) { return kDosOk; }
void FlushOpenFiles() {}
ExecResult DosExec(std::string_view, std::string_view) { return {kDosFileNotFound, 0}; }
}  // namespace pc
