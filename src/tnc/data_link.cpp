// The AX.25 data link of one stream.
#include "tnc/data_link.h"

#include <algorithm>

namespace tnc {
namespace {

constexpr int kModulus = 8;
// FRMR reasons: the control field is undefined (W), carries information it must not (X),
// the information is too long (Y), N(R) is no frame sent (Z).
constexpr uint8_t kFrmrW = 0x01;
constexpr uint8_t kFrmrX = 0x02;
constexpr uint8_t kFrmrY = 0x04;
constexpr uint8_t kFrmrZ = 0x08;

int Distance(int from, int to) {
  return (to - from + kModulus) % kModulus;
}

}  // namespace

DataLink::DataLink(const RadioContext& context, int stream, Transmit transmit)
    : scheduler_(context.scheduler),
      params_(context.params),
      listener_(context.listener),
      stream_(stream),
      transmit_(std::move(transmit)) {}

DataLink::~DataLink() {
  scheduler_.Cancel(t1_);
  scheduler_.Cancel(t3_);
  scheduler_.Cancel(ack_);
}

LinkState DataLink::State() const {
  switch (phase_) {
    case Phase::kDisconnected:
      return LinkState::kDisconnected;
    case Phase::kConnecting:
      return LinkState::kConnecting;
    case Phase::kConnected:
    case Phase::kFrameReject:
      return LinkState::kConnected;
    case Phase::kDisconnecting:
      return LinkState::kDisconnecting;
  }
  return LinkState::kDisconnected;
}

// ---- Frames out -----------------------------------------------------------------------------

Frame DataLink::NewFrame(FrameType type, bool command, bool pollFinal) const {
  Frame frame;
  frame.to = path_.to;
  frame.from = params_.myCall;
  for (const Callsign& digi : path_.via) frame.via.push_back(Digipeater{digi, false});
  frame.command = command;
  frame.type = type;
  frame.pollFinal = pollFinal;
  frame.nr = vr_;
  return frame;
}

void DataLink::SendU(FrameType type, bool command, bool pollFinal, std::string info) {
  Frame frame = NewFrame(type, command, pollFinal);
  frame.info = std::move(info);
  transmit_(frame);
}

void DataLink::SendS(FrameType type, bool command, bool pollFinal) {
  scheduler_.Cancel(ack_);  // the frame carries the acknowledgement
  ack_ = 0;
  SendU(type, command, pollFinal);
}

void DataLink::SendReceiveState(bool command, bool pollFinal) {
  SendS(ownBusy_ ? FrameType::kRnr : FrameType::kRr, command, pollFinal);
}

void DataLink::SendIFrames() {
  if (phase_ != Phase::kConnected || peerBusy_ || polling_) return;
  const size_t maxFrame = static_cast<size_t>(params_.Get(Param::kMaxFrame));
  bool sent = false;
  while (!queue_.empty() && unacked_.size() < maxFrame) {
    std::string text = std::move(queue_.front());
    queue_.pop_front();
    queuedBytes_ -= text.size();
    Frame frame = NewFrame(FrameType::kI, true, false);
    frame.ns = vs_;
    frame.info = text;
    transmit_(frame);
    unackedBytes_ += text.size();
    unacked_.push_back(std::move(text));
    vs_ = (vs_ + 1) % kModulus;
    sent = true;
  }
  if (!sent) return;
  scheduler_.Cancel(ack_);  // the I-frames carry the acknowledgement
  ack_ = 0;
  if (t1_ == 0) StartT1();
}

// ---- What the terminal side asks -----------------------------------------------------------

void DataLink::Connect(const Path& path) {
  path_ = path;
  Reset();
  phase_ = Phase::kConnecting;
  retries_ = 0;
  SendU(FrameType::kSabm, true, true);
  StartT1();
}

void DataLink::Accept(const Frame& sabm) {
  path_ = Path{sabm.from, ReturnPath(sabm)};
  Reset();
  SendU(FrameType::kUa, false, sabm.pollFinal);
  Up();
}

void DataLink::Disconnect() {
  switch (phase_) {
    case Phase::kDisconnected:
      return;
    case Phase::kConnecting:
    case Phase::kDisconnecting:
      Down("");
      return;
    case Phase::kConnected:
    case Phase::kFrameReject:
      break;
  }
  const bool hadPending = PendingBytes() > 0;
  queue_.clear();
  unacked_.clear();
  queuedBytes_ = unackedBytes_ = 0;
  if (hadPending) listener_.BufferDrained();
  phase_ = Phase::kDisconnecting;
  retries_ = 0;
  scheduler_.Cancel(t3_);
  scheduler_.Cancel(ack_);
  t3_ = ack_ = 0;
  SendU(FrameType::kDisc, true, true);
  StartT1();
}

void DataLink::Send(std::string_view text) {
  if (phase_ != Phase::kConnecting && phase_ != Phase::kConnected) return;
  const int pacLen = params_.Get(Param::kPacLen);
  const size_t chunk = pacLen == 0 ? kMaxInfoBytes : std::min<size_t>(pacLen, kMaxInfoBytes);
  for (size_t at = 0; at < text.size(); at += chunk) {
    queue_.emplace_back(text.substr(at, chunk));
    queuedBytes_ += queue_.back().size();
  }
  SendIFrames();
}

void DataLink::TerminalRoom() {
  if (!ownBusy_) return;
  ownBusy_ = false;
  if (phase_ == Phase::kConnected) SendS(FrameType::kRr, false, false);
}

// ---- Frames in ------------------------------------------------------------------------------

void DataLink::Receive(const Frame& frame) {
  const bool pf = frame.pollFinal;
  switch (phase_) {
    case Phase::kDisconnected:
      return;
    case Phase::kConnecting:
      if (frame.type == FrameType::kUa) {
        Up();
      } else if (frame.type == FrameType::kDm) {
        Down(path_.to.Text() + " busy");
      } else if (frame.type == FrameType::kSabm) {  // both called at once
        SendU(FrameType::kUa, false, pf);
        Up();
      } else if (frame.type == FrameType::kDisc) {
        SendU(FrameType::kDm, false, pf);
      }
      return;
    case Phase::kDisconnecting:
      if (frame.type == FrameType::kUa || frame.type == FrameType::kDm) {
        Down("");
      } else if (frame.type == FrameType::kDisc) {
        SendU(FrameType::kUa, false, pf);
        Down("");
      } else if (frame.type == FrameType::kSabm) {
        SendU(FrameType::kDm, false, pf);
      }
      return;
    case Phase::kFrameReject:
      // Only a new SABM or the end of the link clears a rejected frame.
      if (frame.type == FrameType::kSabm) {
        SendU(FrameType::kUa, false, pf);
        Reset();
        phase_ = Phase::kConnected;
        StopT1();
        RestartT3();
        SendIFrames();
      } else if (frame.type == FrameType::kDisc) {
        SendU(FrameType::kUa, false, pf);
        Down("");
      } else if (frame.type == FrameType::kDm) {
        Down("");
      }
      return;
    case Phase::kConnected:
      ReceiveConnected(frame);
      return;
  }
}

void DataLink::ReceiveConnected(const Frame& frame) {
  const bool pf = frame.pollFinal;
  if (frame.type != FrameType::kI && frame.type != FrameType::kUi &&
      frame.type != FrameType::kFrmr && frame.type != FrameType::kUnknown && !frame.info.empty()) {
    Reject(frame, kFrmrW | kFrmrX);
    return;
  }
  if (t1_ == 0) RestartT3();
  switch (frame.type) {
    case FrameType::kI:
      if (frame.info.size() > kMaxInfoBytes) {
        Reject(frame, kFrmrY);
      } else {
        ReceiveIFrame(frame);
      }
      return;
    case FrameType::kRr:
    case FrameType::kRnr:
    case FrameType::kRej:
      ReceiveSFrame(frame);
      return;
    case FrameType::kSabm:  // the peer starts the link afresh
      SendU(FrameType::kUa, false, pf);
      Reset();
      StopT1();
      RestartT3();
      SendIFrames();
      return;
    case FrameType::kDisc:
      SendU(FrameType::kUa, false, pf);
      Down("");
      return;
    case FrameType::kDm:
      Down("");
      return;
    case FrameType::kFrmr:
      listener_.Notice(stream_, "FRMR rcvd: " + HexBytes(frame.info));
      SendU(FrameType::kDisc, true, true);
      Down("");
      return;
    case FrameType::kUnknown:
      Reject(frame, kFrmrW);
      return;
    case FrameType::kUa:
    case FrameType::kUi:
      return;
  }
}

void DataLink::ReceiveIFrame(const Frame& frame) {
  if (!Acknowledge(frame)) return;
  if (Busy()) {  // the terminal holds the TNC: the frame is not taken
    SendS(FrameType::kRnr, false, frame.pollFinal);
    SendIFrames();
    return;
  }
  if (frame.ns == vr_) {
    vr_ = (vr_ + 1) % kModulus;
    rejectSent_ = false;
    if (frame.pid == kPidNoLayer3) listener_.PeerData(stream_, frame.info);
    if (Busy()) {
      SendS(FrameType::kRnr, false, frame.pollFinal);
    } else if (frame.pollFinal) {
      SendS(FrameType::kRr, false, true);
    } else {
      ScheduleAck();
    }
  } else if (!rejectSent_) {
    rejectSent_ = true;
    SendS(FrameType::kRej, false, frame.pollFinal);
  } else if (frame.pollFinal) {
    SendReceiveState(false, true);
  }
  SendIFrames();
}

// The terminal holds the TNC and its output buffer is full: I-frames are not taken.
bool DataLink::Busy() {
  if (!ownBusy_ && listener_.TerminalFull()) ownBusy_ = true;
  return ownBusy_;
}

void DataLink::ReceiveSFrame(const Frame& frame) {
  peerBusy_ = frame.type == FrameType::kRnr;
  if (!Acknowledge(frame)) return;
  if (frame.command && frame.pollFinal) SendReceiveState(false, true);
  if (polling_ && !frame.command && frame.pollFinal) {
    polling_ = false;  // the answer to the poll: everything after its N(R) again
    retries_ = 0;
    GoBack();
  } else if (frame.type == FrameType::kRej) {
    GoBack();
  }
  if (peerBusy_) {
    if (t1_ == 0) StartT1();  // ask again after T1 whether the peer has room
    return;
  }
  SendIFrames();
  if (unacked_.empty() && !polling_) {
    StopT1();
    RestartT3();
  }
}

// Takes the acknowledgement in N(R); a number of no frame sent is rejected.
bool DataLink::Acknowledge(const Frame& frame) {
  const int acked = Distance(va_, frame.nr);
  if (acked > Distance(va_, vs_)) {
    Reject(frame, kFrmrZ);
    return false;
  }
  for (int i = 0; i < acked; ++i) {
    unackedBytes_ -= unacked_.front().size();
    unacked_.pop_front();
  }
  va_ = frame.nr;
  if (acked == 0) return true;
  listener_.BufferDrained();
  if (polling_) return true;
  retries_ = 0;
  if (unacked_.empty()) {
    StopT1();
    RestartT3();
  } else {
    StartT1();
  }
  return true;
}

// Everything not acknowledged goes out again, from the oldest on.
void DataLink::GoBack() {
  while (!unacked_.empty()) {
    queue_.push_front(std::move(unacked_.back()));
    unacked_.pop_back();
  }
  queuedBytes_ += unackedBytes_;
  unackedBytes_ = 0;
  vs_ = va_;
}

void DataLink::Reject(const Frame& frame, uint8_t reasons) {
  frmrInfo_ = std::string{static_cast<char>(frame.control),
                          static_cast<char>((vr_ << 5) | (frame.command ? 0 : 0x10) | (vs_ << 1)),
                          static_cast<char>(reasons)};
  SendU(FrameType::kFrmr, false, frame.pollFinal, frmrInfo_);
  listener_.Notice(stream_, "FRMR sent: " + HexBytes(frmrInfo_));
  phase_ = Phase::kFrameReject;
  retries_ = 0;
  scheduler_.Cancel(t3_);
  scheduler_.Cancel(ack_);
  t3_ = ack_ = 0;
  StartT1();
}

// ---- Link up and down -----------------------------------------------------------------------

void DataLink::Up() {
  phase_ = Phase::kConnected;
  retries_ = 0;
  StopT1();
  RestartT3();
  listener_.LinkUp(stream_);
  SendIFrames();
}

void DataLink::Down(const std::string& reason) {
  const bool hadPending = PendingBytes() > 0;
  Drop();
  listener_.LinkDown(stream_, reason);
  if (hadPending) listener_.BufferDrained();
}

void DataLink::Drop() {
  scheduler_.Cancel(t1_);
  scheduler_.Cancel(t3_);
  scheduler_.Cancel(ack_);
  t1_ = t3_ = ack_ = 0;
  queue_.clear();
  unacked_.clear();
  queuedBytes_ = unackedBytes_ = 0;
  Reset();
  ownBusy_ = false;
  phase_ = Phase::kDisconnected;
}

// Sequence numbers from zero; what was sent and not acknowledged goes out again.
void DataLink::Reset() {
  GoBack();
  vs_ = vr_ = va_ = 0;
  peerBusy_ = false;
  rejectSent_ = false;
  polling_ = false;
  frmrInfo_.clear();
}

}  // namespace tnc
