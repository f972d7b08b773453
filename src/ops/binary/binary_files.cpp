// The two ways in to binary transfers: the user's (a name asked for, the line checked, the
// file opened) and the received offer's.
#include "ops/binary/binary_files.h"

#include "core/settings.h"
#include "ops/binary/bin_transfer.h"
#include "ops/binary/transfer_progress.h"
#include "ops/binary/yapp_transfer.h"
#include "ops/log_file.h"
#include "platform/binary_file.h"
#include "platform/clock.h"
#include "platform/console.h"
#include "platform/dos.h"
#include "screen/input.h"

namespace ops {

namespace {

constexpr size_t kShortestName = 2;
constexpr uint32_t kSettleMs = 200;

// The name as the receiver gets it: the part after the last folder mark.
core::Text WithoutFolder(const core::Text& name) {
  const std::string_view path = name.View();
  const size_t slash = path.find_last_of("/\\:");
  return core::Text(slash == std::string_view::npos ? path : path.substr(slash + 1));
}

void RunOffer(Offer offer) {
  if (offer == Offer::kBin) ReceiveBinFile(OfferedBinHeader());
  if (offer == Offer::kYapp) ReceiveYappFile();
}

// What the other station sent while the TNC went back to converse mode, as the terminal
// would have taken it: shown, logged, and watched for the next offer, which runs at once.
void TakeUpArrived() {
  for (;;) {
    Offer next = Offer::kNone;
    for (char c : TakeArrivedWhileLeaving()) {
      const uint8_t b = static_cast<uint8_t>(c);
      if (b != 0) pc::WriteChar(b);
      if (core::LogOn) LogWriteByte(b);
      const Offer offer = NoteOfferByte(b);
      if (offer != Offer::kNone) next = offer;
    }
    if (next == Offer::kNone) return;
    RunOffer(next);
  }
}

}  // namespace

void SendBinaryFile(core::Text name, BinaryProtocol protocol, HeldOutput held) {
  pc::Delay(kSettleMs);
  pc::WriteLn();
  if (name.Length() < kShortestName) {
    pc::WriteText("[ SENDE Bin\x84rdatei: ");
    screen::InputLine(name, static_cast<uint8_t>(pc::WhereX()));
    pc::WriteLn();
  }
  if (!LineCarriesBinary()) {
    ExplainLineForBinary();
    return;
  }
  pc::BinaryFile file;
  uint32_t size = 0;
  uint32_t dosStamp = 0;
  if (pc::BinaryOpenRead(file, name.View(), size, dosStamp) != pc::kDosOk) {
    ReportTransferProblem("Fehler mit Bin\x84rdatei " + name);
    return;
  }
  if (protocol == BinaryProtocol::kBin) {
    SendBinFile(file, WithoutFolder(name), size, dosStamp, held);
  } else {
    SendYappFile(file, WithoutFolder(name), size, dosStamp, held);
  }
  TakeUpArrived();
}

void ReceiveOffered(Offer offer) {
  RunOffer(offer);
  TakeUpArrived();
}

}  // namespace ops
