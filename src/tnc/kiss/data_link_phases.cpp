// The data link's phases: for each, what a frame received from the peer does there.
#include "tnc/kiss/data_link.h"

namespace tnc {

void DataLink::Receive(const Frame& frame) {
  switch (phase_) {
    case Phase::kDisconnected:
      return;
    case Phase::kAwaitingConnection:
      return InAwaitingConnection(frame);
    case Phase::kConnected:
      return InConnected(frame);
    case Phase::kTimerRecovery:
      return InTimerRecovery(frame);
    case Phase::kAwaitingRelease:
      return InAwaitingRelease(frame);
    case Phase::kFrameReject:
      return InFrameReject(frame);
  }
}

void DataLink::InAwaitingConnection(const Frame& frame) {
  const bool pf = frame.pollFinal;
  switch (frame.type) {
    case FrameType::kUa:
      // Version 2.2: only a UA with F answers our SABM.
      if (pf) Up();
      return;
    case FrameType::kDm:
      if (pf) Down(path_.to.Text() + " busy");
      return;
    case FrameType::kSabm:  // both called at once
      SendUnnumbered(FrameType::kUa, false, pf);
      Up();
      return;
    case FrameType::kDisc:
      SendUnnumbered(FrameType::kDm, false, pf);
      return;
    case FrameType::kUnknown:  // SABME: we speak version 2.0 only
      if (frame.command) SendUnnumbered(FrameType::kDm, false, pf);
      return;
    case FrameType::kI:
    case FrameType::kRr:
    case FrameType::kRnr:
    case FrameType::kRej:
    case FrameType::kFrmr:
    case FrameType::kUi:
      return;
  }
}

void DataLink::InConnected(const Frame& frame) {
  if (!T1Running()) RestartT3();  // the peer is there
  if (InLinkUp(frame)) return;
  switch (frame.type) {
    case FrameType::kI:
      CheckIFrameAcknowledged(frame.nr);
      TakeIFrame(frame);
      SendPending();
      return;
    case FrameType::kRr:
    case FrameType::kRnr:
      peerBusy_ = frame.type == FrameType::kRnr;
      AnswerPoll(frame);
      CheckIFrameAcknowledged(frame.nr);
      SendPending();
      return;
    case FrameType::kRej:
      peerBusy_ = false;
      AnswerPoll(frame);
      if (RepeatsRewind(frame.nr)) return;
      StopT1();
      SendAgainFrom(frame.nr);
      SendPending();
      rewindNr_ = frame.nr;
      rewindOnAirUntilUs_ = channel_.OwnOnAirUntilUs();
      if (!T1Running()) RestartT3();
      return;
    default:
      return;
  }
}

void DataLink::InTimerRecovery(const Frame& frame) {
  if (InLinkUp(frame)) return;
  const bool finalAnswer = !frame.command && frame.pollFinal;
  switch (frame.type) {
    case FrameType::kI:
      TakeAcknowledgement(frame.nr);
      TakeIFrame(frame);
      return;
    case FrameType::kRr:
    case FrameType::kRnr:
    case FrameType::kRej:
      peerBusy_ = frame.type == FrameType::kRnr;
      if (!finalAnswer) {
        AnswerPoll(frame);
        TakeAcknowledgement(frame.nr);
        // Version 2.2 sends again at a REJ here; we wind back only and let the answer to
        // our poll say from where, so that no frame goes twice while the poll is out.
        if (frame.type == FrameType::kRej) SendAgainFrom(frame.nr);
        return;
      }
      // The answer to the poll: sending goes on from its N(R).
      StopT1();
      retries_ = 0;
      SendAgainFrom(frame.nr);
      phase_ = Phase::kConnected;
      SendPending();
      if (peerBusy_ && !T1Running()) StartT1();  // ask the busy peer again after T1
      if (!T1Running()) RestartT3();
      return;
    default:
      return;
  }
}

// Connected and in timer recovery: the fields checked, and the frames that are not I or S.
bool DataLink::InLinkUp(const Frame& frame) {
  const bool pf = frame.pollFinal;
  const bool mayCarryInfo = CarriesInfo(frame.type) || frame.type == FrameType::kFrmr ||
                            frame.type == FrameType::kUnknown;
  if (!mayCarryInfo && !frame.info.empty()) {
    SendFrameReject(frame, kFrmrW | kFrmrX);
    return true;
  }
  switch (frame.type) {
    case FrameType::kI:
      if (frame.info.size() > kMaxInfoBytes) {
        SendFrameReject(frame, kFrmrY);
        return true;
      }
      [[fallthrough]];
    case FrameType::kRr:
    case FrameType::kRnr:
    case FrameType::kRej:
      if (ValidNr(frame.nr)) return false;
      SendFrameReject(frame, kFrmrZ);
      return true;
    case FrameType::kSabm:
      PeerReset(frame);
      return true;
    case FrameType::kDisc:
      SendUnnumbered(FrameType::kUa, false, pf);
      Down("");
      return true;
    case FrameType::kDm:
      Down("");
      return true;
    case FrameType::kFrmr:
      listener_.Notice(stream_, "FRMR rcvd: " + HexBytes(frame.info));
      SendUnnumbered(FrameType::kDisc, true, true);
      Down("");
      return true;
    case FrameType::kUnknown:  // SABME among them: the peer then falls back to SABM
      SendFrameReject(frame, kFrmrW);
      return true;
    case FrameType::kUa:
    case FrameType::kUi:
      return true;
  }
  return true;
}

void DataLink::InAwaitingRelease(const Frame& frame) {
  const bool pf = frame.pollFinal;
  switch (frame.type) {
    case FrameType::kUa:
    case FrameType::kDm:
      Down("");
      return;
    case FrameType::kDisc:
      SendUnnumbered(FrameType::kUa, false, pf);
      Down("");
      return;
    case FrameType::kSabm:
      SendUnnumbered(FrameType::kDm, false, pf);
      return;
    case FrameType::kI:
    case FrameType::kRr:
    case FrameType::kRnr:
    case FrameType::kRej:
    case FrameType::kFrmr:
    case FrameType::kUi:
    case FrameType::kUnknown:
      // The link is going: a poll gets DM, so that the peer stops asking.
      if (frame.command && pf) SendUnnumbered(FrameType::kDm, false, true);
      return;
  }
}

void DataLink::InFrameReject(const Frame& frame) {
  const bool pf = frame.pollFinal;
  switch (frame.type) {
    case FrameType::kSabm:
      PeerReset(frame);
      return;
    case FrameType::kDisc:
      SendUnnumbered(FrameType::kUa, false, pf);
      Down("");
      return;
    case FrameType::kDm:
      Down("");
      return;
    default:
      return;  // only a new SABM or the end of the link clears a rejected frame
  }
}

}  // namespace tnc
