// The KISS radio side: frames in and out, and which link a frame belongs to.
#include "tnc/kiss/kiss_radio.h"

namespace tnc {
namespace {

// A response without information back along the frame's path.
Frame ResponseTo(const Frame& frame, const Callsign& myCall, FrameType type) {
  Frame answer;
  answer.to = frame.from;
  answer.from = myCall;
  for (const Callsign& digi : ReturnPath(frame)) answer.via.push_back(Digipeater{digi, false});
  answer.command = false;
  answer.pollFinal = frame.pollFinal;
  answer.type = type;
  return answer;
}

}  // namespace

KissRadio::KissRadio(const RadioContext& context, ModemPort& modem)
    : scheduler_(context.scheduler),
      params_(context.params),
      listener_(context.listener),
      modem_(modem),
      channel_(context.params) {
  channel_.ModemAway(scheduler_.NowUs());  // until it first answers
  for (int i = 0; i < kStreams; ++i) {
    links_[i] = std::make_unique<DataLink>(context, channel_, i,
                                           [this, i](const Frame& frame) { Transmit(frame, i); });
  }
}

KissRadio::~KissRadio() = default;

RadioCounts KissRadio::Counts() const {
  RadioCounts counts = counts_;
  counts.dropped += decoder_.Broken();
  counts.ignored = decoder_.Ignored();
  return counts;
}

// ---- The modem ------------------------------------------------------------------------------

void KissRadio::ModemUp() {
  modemUp_ = true;
  decoder_.Forget();
  channel_.ModemBack(scheduler_.NowUs());
  SendParameters();
  for (WaitingFrame& frame : waiting_) {
    if (frame.stream < 0 || links_[frame.stream]->Generation() == frame.generation) {
      SendToModem(frame.bytes);
    }
  }
  waiting_.clear();
  waitingBytes_ = 0;
  for (auto& link : links_) link->ChannelBack();
}

void KissRadio::SendParameters() {
  for (Param param : {Param::kTxDelay, Param::kPersist, Param::kSlotTime, Param::kFullDup}) {
    SendParameter(param);
  }
}

void KissRadio::ModemDown() {
  modemUp_ = false;
  decoder_.Forget();
  channel_.ModemAway(scheduler_.NowUs());
}

void KissRadio::SendParameter(Param param) {
  if (!modemUp_) return;
  const char byte = static_cast<char>(params_.Get(param));
  KissCommand command;
  switch (param) {
    case Param::kTxDelay:
      command = KissCommand::kTxDelay;
      break;
    case Param::kPersist:
      command = KissCommand::kPersist;
      break;
    case Param::kSlotTime:
      command = KissCommand::kSlotTime;
      break;
    case Param::kFullDup:
      command = KissCommand::kFullDuplex;
      break;
    default:
      return;
  }
  modem_.Write(KissEncode(command, std::string_view(&byte, 1)));
}

void KissRadio::ParameterSet(Param param) {
  SendParameter(param);
}

void KissRadio::ParametersReset() {
  SendParameters();
}

void KissRadio::Transmit(const Frame& frame, int stream) {
  if (!params_.CallSet()) return listener_.HeldSilent();
  std::string bytes = EncodeFrame(frame);
  if (modemUp_) return SendToModem(bytes);
  if (waitingBytes_ + bytes.size() > kWaitingBytes) {
    ++counts_.lost;
    return;
  }
  waitingBytes_ += bytes.size();
  const uint32_t generation = stream < 0 ? 0 : links_[stream]->Generation();
  waiting_.push_back(WaitingFrame{stream, generation, std::move(bytes)});
}

void KissRadio::SendToModem(const std::string& bytes) {
  ++counts_.framesOut;
  channel_.Transmit(bytes, scheduler_.NowUs());
  modem_.Write(KissEncode(KissCommand::kData, bytes));
}

void KissRadio::FromModem(std::string_view bytes) {
  decoder_.Feed(bytes, [this](std::string_view frame) { FrameArrived(frame); });
}

// ---- Frames from the radio ------------------------------------------------------------------

void KissRadio::FrameArrived(std::string_view bytes) {
  channel_.Heard(bytes, scheduler_.NowUs());
  Frame frame;
  const bool speaks22 = params_.Get(Param::kAxVersion) == kAxVersion22;
  DecodeError error =
      DecodeFrame(bytes, frame, speaks22 ? ControlField::kModulo8 : ControlField::kVersion20);
  // The control field of a link of modulo 128 reads otherwise: its address says whose it is.
  if (error == DecodeError::kNone && frame.to == params_.myCall) {
    const DataLink* link = LinkOf(frame.from);
    if (link && link->Extended()) error = DecodeFrame(bytes, frame, ControlField::kModulo128);
  }
  if (error != DecodeError::kNone) {
    ++counts_.dropped;
    listener_.Heard(BrokenFrame(bytes.size()));
    return;
  }
  // A link's own frames are its data, not traffic to monitor: also when a digipeater sends
  // ours back or the peer's are still on their way through it.
  const bool shown = !OfOwnLink(frame);
  for (const Digipeater& digi : frame.via) {
    if (digi.repeated) continue;
    if (shown) listener_.Heard(HeardFrame(frame));  // still on its way to this digipeater
    if (digi.call == params_.myCall && params_.On(Param::kDigipeat)) Repeat(frame);
    return;
  }
  if (frame.to != params_.myCall || !params_.CallSet()) {
    if (shown) listener_.Heard(HeardFrame(frame));
    if (frame.to == params_.myCall && frame.type != FrameType::kUi) listener_.HeldSilent();
    return;
  }
  DataLink* link = LinkOf(frame.from);
  if (!link && frame.type == FrameType::kUnknown && !frame.command) {
    ++counts_.dropped;  // a response that means nothing outside a link
    return;
  }
  ++counts_.framesIn;
  // Frames for another protocol than plain text are shown, not given to the terminal.
  const bool segment = frame.type == FrameType::kI && frame.pid == kPidSegment && link &&
                       link->Extended();  // its link puts the parts together
  const bool otherPid = CarriesInfo(frame.type) && frame.pid != kPidNoLayer3 && !segment;
  if (frame.type == FrameType::kUi || otherPid) listener_.Heard(HeardFrame(frame));
  if (link) {
    link->Receive(frame);
  } else {
    Unlinked(frame);
  }
}

// Sends the frame on with this TNC's has-been-repeated bit set.
void KissRadio::Repeat(Frame frame) {
  for (Digipeater& digi : frame.via) {
    if (!digi.repeated) {
      digi.repeated = true;
      break;
    }
  }
  ++counts_.repeated;
  Transmit(frame);
}

// A frame for this TNC from a station it has no link with.
void KissRadio::Unlinked(const Frame& frame) {
  switch (frame.type) {
    case FrameType::kSabm:
    case FrameType::kSabme:  // read as such only with AXVERSION 2.2
      IncomingConnect(frame);
      return;
    case FrameType::kUi:
      return;
    case FrameType::kDisc:
    case FrameType::kI:
    case FrameType::kRr:
    case FrameType::kRnr:
    case FrameType::kRej:
    case FrameType::kSrej:
    case FrameType::kXid:
    case FrameType::kTest:
    case FrameType::kUnknown:  // with AXVERSION 2.0, SABME among them: refused
      if (frame.command) Transmit(ResponseTo(frame, params_.myCall, FrameType::kDm));
      return;
    case FrameType::kUa:
    case FrameType::kDm:
    case FrameType::kFrmr:
      return;  // the end of a link that is gone already
  }
}

void KissRadio::IncomingConnect(const Frame& sabm) {
  // A terminal that is behind takes no new link either: its texts would not fit.
  const bool room = params_.On(Param::kConOk) && !listener_.TerminalFull();
  const int stream = room ? FreeStream() : -1;
  if (stream < 0) {
    Transmit(ResponseTo(sabm, params_.myCall, FrameType::kDm));
    listener_.ConnectRequest(sabm.from);
    return;
  }
  links_[stream]->Accept(sabm);
}

// USERS n takes incoming connects on the first n streams (0: on any).
int KissRadio::FreeStream() const {
  const int users = params_.Get(Param::kUsers);
  const int streams = users == 0 ? kStreams : std::min(users, kStreams);
  for (int stream = 0; stream < streams; ++stream) {
    if (links_[stream]->State() == LinkState::kDisconnected) return stream;
  }
  return -1;
}

DataLink* KissRadio::LinkOf(const Callsign& call) const {
  for (const auto& link : links_) {
    if (link->State() != LinkState::kDisconnected && link->Peer().to == call) return link.get();
  }
  return nullptr;
}

bool KissRadio::OfOwnLink(const Frame& frame) const {
  if (frame.type == FrameType::kUi) return false;
  if (frame.from == params_.myCall) return true;  // ours, back from a digipeater
  return frame.to == params_.myCall && LinkOf(frame.from) != nullptr;
}

// ---- The terminal side's requests -----------------------------------------------------------

LinkState KissRadio::State(int stream) const {
  return links_[stream]->State();
}

const Path& KissRadio::Peer(int stream) const {
  return links_[stream]->Peer();
}

bool KissRadio::ConnectedTo(const Callsign& call) const {
  return LinkOf(call) != nullptr;
}

void KissRadio::Connect(int stream, const Path& path) {
  links_[stream]->Connect(path);
}

void KissRadio::Disconnect(int stream) {
  links_[stream]->Disconnect();
}

void KissRadio::Send(int stream, std::string_view text) {
  links_[stream]->Send(text);
}

void KissRadio::SendUnproto(std::string_view text) {
  Frame frame;
  frame.to = params_.unproto.to;
  frame.from = params_.myCall;
  for (const Callsign& digi : params_.unproto.via) frame.via.push_back(Digipeater{digi, false});
  frame.type = FrameType::kUi;
  frame.info = std::string(text.substr(0, kMaxInfoBytes));
  Transmit(frame);
}

size_t KissRadio::PendingBytes() const {
  size_t bytes = 0;
  for (const auto& link : links_) bytes += link->PendingBytes();
  return bytes;
}

void KissRadio::DropAll() {
  for (auto& link : links_) link->Drop();
  waiting_.clear();
  waitingBytes_ = 0;
}

size_t KissRadio::ExtendedWindowBytes() const {
  size_t bytes = 0;
  for (const auto& link : links_) {
    if (link->Extended()) bytes += link->SentBytes();
  }
  return bytes;
}

const char* KissRadio::LinkVersion(int stream) const {
  if (links_[stream]->State() != LinkState::kConnected) return "";
  return links_[stream]->Extended() ? "2.2" : "2.0";
}

void KissRadio::TerminalRoom() {
  for (auto& link : links_) link->TerminalRoom();
}

}  // namespace tnc
