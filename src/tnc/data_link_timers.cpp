// The data link's timers: T1 (FRACK, the answer awaited), T2 (RESPTIME, the delayed
// acknowledgement), T3 (CHECK, the poll of a quiet link), and what happens when they run out.
#include "tnc/data_link.h"

namespace tnc {
namespace {

constexpr uint64_t kSecondUs = 1'000'000;

}  // namespace

void DataLink::ScheduleAck() {
  if (ack_ != 0) return;
  const uint64_t delayUs = uint64_t(params_.Get(Param::kRespTime)) * kSecondUs / 10;
  ack_ = scheduler_.At(scheduler_.NowUs() + delayUs, [this] {
    ack_ = 0;
    if (phase_ == Phase::kConnected) SendReceiveState(false, false);
  });
}

// FRACK for a direct link, and for each digipeater the time to go there and back again.
uint64_t DataLink::T1Us() const {
  return uint64_t(params_.Get(Param::kFrack)) * kSecondUs * (2 * path_.via.size() + 1);
}

void DataLink::StartT1() {
  scheduler_.Cancel(t1_);
  scheduler_.Cancel(t3_);
  t3_ = 0;
  t1_ = scheduler_.At(scheduler_.NowUs() + T1Us(), [this] {
    t1_ = 0;
    T1Expired();
  });
}

void DataLink::StopT1() {
  scheduler_.Cancel(t1_);
  t1_ = 0;
}

void DataLink::RestartT3() {
  scheduler_.Cancel(t3_);
  t3_ = 0;
  const int check = params_.Get(Param::kCheck);
  if (phase_ != Phase::kConnected || check == 0 || t1_ != 0) return;
  t3_ = scheduler_.At(scheduler_.NowUs() + uint64_t(check) * 10 * kSecondUs, [this] {
    t3_ = 0;  // the link has been silent: is the peer still there?
    polling_ = true;
    retries_ = 0;
    SendReceiveState(true, true);
    StartT1();
  });
}

void DataLink::T1Expired() {
  const bool exhausted = retries_ >= params_.Get(Param::kRetry);
  if (!exhausted) ++retries_;
  switch (phase_) {
    case Phase::kDisconnected:
      return;
    case Phase::kConnecting:
      if (exhausted) return Down("retry count exceeded");
      SendU(FrameType::kSabm, true, true);
      break;
    case Phase::kDisconnecting:
      if (exhausted) return Down("");
      SendU(FrameType::kDisc, true, true);
      break;
    case Phase::kFrameReject:
      if (exhausted) return Down("retry count exceeded");
      SendU(FrameType::kFrmr, false, false, frmrInfo_);
      break;
    case Phase::kConnected:
      if (exhausted) {
        SendU(FrameType::kDisc, true, true);
        return Down("retry count exceeded");
      }
      polling_ = true;  // no answer within T1: ask where the peer stands
      SendReceiveState(true, true);
      break;
  }
  StartT1();
}

}  // namespace tnc
