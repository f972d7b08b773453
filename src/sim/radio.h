// The radio side of the TNC: one AX.25 link per stream to the stations of the simulated
// world, a shared simplex channel on which every frame takes its air time (TXDELAY plus
// the bits at the channel's speed, repeated by each digipeater), and the traffic of other
// stations that the monitor shows. Links are modelled frame by frame where the terminal
// can see it: SABM and UA/DM, retries every FRACK, I-frames in bursts of MAXFRAME that
// leave the TNC's buffer only when acknowledged, DISC and UA.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "sim/callsign.h"
#include "sim/monitor_traffic.h"
#include "sim/parameters.h"
#include "sim/scheduler.h"
#include "sim/world.h"

namespace sim {

struct AirSettings {
  uint32_t bitsPerSecond = 1200;
  uint32_t txDelayMs = 300;
};

enum class LinkState { kDisconnected, kConnecting, kConnected, kDisconnecting };

// What the radio tells the TNC.
class RadioListener {
 public:
  virtual void LinkUp(int stream) = 0;
  // reason: empty, "retry count exceeded" or "CALL busy"; "*** DISCONNECTED" follows it.
  virtual void LinkDown(int stream, const std::string& reason) = 0;
  virtual void PeerData(int stream, std::string_view text) = 0;
  virtual void Heard(const MonitorFrame& frame) = 0;
  // Bytes left the TNC's buffer.
  virtual void BufferDrained() = 0;

 protected:
  ~RadioListener() = default;
};

class Radio {
 public:
  static constexpr int kStreams = 10;

  Radio(Scheduler& scheduler, const Parameters& params, const AirSettings& air,
        RadioListener& listener);
  ~Radio();

  // Other stations' traffic, from this time on.
  void StartTraffic(uint64_t fromUs);

  LinkState State(int stream) const;
  const Path& Peer(int stream) const;
  bool ConnectedTo(const Callsign& call) const;

  void Connect(int stream, const Path& path);
  // Starts the disconnect of a connected link; during a connect attempt or a disconnect it
  // gives up at once (LinkDown follows before it returns).
  void Disconnect(int stream);
  // One I-frame's text for the link (connecting links keep it for when they are up).
  void Send(int stream, std::string_view text);
  // One UI frame to the UNPROTO address.
  void SendUnproto(std::string_view text);

  // Bytes the TNC holds for the air: queued, on the air, or not yet acknowledged.
  size_t PendingBytes() const;
  // Every link gone without a word, nothing on the air (RESTART, RESET).
  void DropAll();

  World& world() { return world_; }

 private:
  class Link;
  friend class Link;

  uint64_t Transmit(uint64_t earliestUs, size_t infoBytes, size_t frames, size_t digis);
  void After(Link& link, uint64_t timeUs, void (Radio::*step)(Link&));
  void SendSabm(Link& link);
  void SabmArrived(Link& link);
  void RetryTimeout(Link& link);
  void UaArrived(Link& link);
  void DmArrived(Link& link);
  void KickOutgoing(Link& link);
  void FramesArrived(Link& link);
  void FramesAcknowledged(Link& link);
  void KickStation(Link& link);
  void StationFramesArrived(Link& link);
  void StationFramesAcknowledged(Link& link);
  void PeerDiscArrived(Link& link);
  void DiscArrived(Link& link);
  void DisconnectAcknowledged(Link& link);
  void Down(Link& link, const std::string& reason);
  void Reset(Link& link);
  void ScheduleTraffic(uint64_t timeUs);

  Scheduler& scheduler_;
  const Parameters& params_;
  AirSettings air_;
  RadioListener& listener_;
  World world_;
  std::array<std::unique_ptr<Link>, kStreams> links_;
  uint64_t channelFreeUs_ = 0;
  size_t unprotoBytes_ = 0;
  uint64_t dropGeneration_ = 0;
  size_t trafficIndex_ = 0;
  uint64_t trafficGeneration_ = 0;
};

}  // namespace sim
