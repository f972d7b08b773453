// One stream's AX.25 version 2.0 data link (modulo 8) over a KISS modem: connect with SABM
// and UA or DM, retried every FRACK (scaled by the digipeaters of the path) up to RETRY
// times; I-frames of at most PACLEN bytes, at most MAXFRAME unacknowledged; acknowledgement
// by RR after RESPTIME or with the link's own I-frames; recovery of a lost I-frame by REJ
// and of a lost acknowledgement by the poll when T1 runs out; RNR while the terminal holds
// the TNC; the poll after CHECK of silence (T3); DISC and UA or DM to end; FRMR for a frame
// that makes no sense on the link.
#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <string_view>

#include "tnc/ax25_frame.h"
#include "tnc/radio.h"

namespace tnc {

class DataLink {
 public:
  using Transmit = std::function<void(const Frame& frame)>;

  DataLink(const RadioContext& context, int stream, Transmit transmit);
  ~DataLink();
  DataLink(const DataLink&) = delete;
  DataLink& operator=(const DataLink&) = delete;

  LinkState State() const;
  // The station at the other end and the digipeaters towards it.
  const Path& Peer() const { return path_; }

  void Connect(const Path& path);
  // An incoming SABM on a free stream: answered with UA, and the link is up.
  void Accept(const Frame& sabm);
  // Starts the disconnect of a link that is up; any other attempt ends at once.
  void Disconnect();
  void Send(std::string_view text);
  // A frame from the peer (addressed to this TNC, every digipeater passed).
  void Receive(const Frame& frame);
  // The terminal has room again: RNR is lifted.
  void TerminalRoom();
  // Forgets the link without a word.
  void Drop();

  size_t PendingBytes() const { return queuedBytes_ + unackedBytes_; }

 private:
  enum class Phase { kDisconnected, kConnecting, kConnected, kFrameReject, kDisconnecting };

  Frame NewFrame(FrameType type, bool command, bool pollFinal) const;
  void SendU(FrameType type, bool command, bool pollFinal, std::string info = {});
  void SendS(FrameType type, bool command, bool pollFinal);
  // RR, or RNR while the terminal holds the TNC.
  void SendReceiveState(bool command, bool pollFinal);
  void SendIFrames();
  void ReceiveConnected(const Frame& frame);
  void ReceiveIFrame(const Frame& frame);
  void ReceiveSFrame(const Frame& frame);
  bool Acknowledge(const Frame& frame);
  void GoBack();
  void Reject(const Frame& frame, uint8_t reasons);
  void Up();
  void Down(const std::string& reason);
  void Reset();
  void ScheduleAck();
  void StartT1();
  void StopT1();
  void RestartT3();
  void T1Expired();
  uint64_t T1Us() const;
  bool Busy();

  Scheduler& scheduler_;
  const Parameters& params_;
  RadioListener& listener_;
  const int stream_;
  Transmit transmit_;

  Phase phase_ = Phase::kDisconnected;
  Path path_;
  int vs_ = 0;  // send state variable: N(S) of the next new I-frame
  int vr_ = 0;  // receive state variable: N(S) expected next
  int va_ = 0;  // the oldest unacknowledged N(S)
  int retries_ = 0;
  bool peerBusy_ = false;
  bool ownBusy_ = false;
  bool rejectSent_ = false;
  bool polling_ = false;             // T1 ran out: a poll waits for its final answer
  std::deque<std::string> queue_;    // not yet sent
  std::deque<std::string> unacked_;  // sent, from N(S) = va_ on
  size_t queuedBytes_ = 0;
  size_t unackedBytes_ = 0;
  std::string frmrInfo_;
  Scheduler::Id t1_ = 0;
  Scheduler::Id t3_ = 0;
  Scheduler::Id ack_ = 0;
};

}  // namespace tnc
