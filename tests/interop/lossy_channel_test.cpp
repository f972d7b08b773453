// A link on a channel that loses, garbles and collides, at 1200 bit/s with the TNC-2
// defaults on both sides (FRACK 3, RETRY 10, MAXFRAME 2, PACLEN 128): whole transmissions
// lost at a fixed seed (10 % and 25 %), transmissions whose frames fail the CRC, and a
// half-duplex channel on which what two stations send at once is lost to both. A short text
// goes from KORVIAN to Direwolf's connected mode, and once the other way; every line arrives
// exactly once, in order, and KORVIAN sends no FRMR. The same text between two Direwolf
// stations (connected mode through AGW on both, MAXV22 0: version 2.0 as KORVIAN speaks it)
// on the same channel gives the figures to compare: the time, the I-frames the sender put
// on the air, its polls and the receiver's REJ.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <iostream>
#include <ostream>
#include <string>
#include <vector>

#include "interop/korvian_on_direwolf.h"
#include "support/direwolf_frames.h"
#include "support/spawned_program.h"

namespace interop {
namespace {

constexpr int kModemBaud = 1200;
constexpr int kLines = 6;
constexpr int kTransferWaitMs = 240000;
// Frames still on their way when the last line has come: duplicates would come meanwhile.
constexpr int kSettleMs = 8000;
constexpr int kAskMs = 500;
const std::vector<std::string> kLinkSettings = {"FRACK 3", "RETRY 10", "MAXFRAME 2",
                                                "PACLEN 128", "MAXV22 0"};

struct LossyCase {
  const char* name;
  support::ChannelFaults faults;
};

void PrintTo(const LossyCase& c, std::ostream* out) {
  *out << c.name;
}

const LossyCase kCases[] = {
    {"Lose10Percent", {10, 0, false, 11}},
    {"Lose25Percent", {25, 0, false, 25}},
    {"Garble20Percent", {0, 20, false, 7}},
    {"HalfDuplexCollisions", {0, 0, true, 1}},
};

// Line n of the text, 100 characters: "LC 03 The quick ...".
std::string TextLine(int n) {
  char head[16];
  std::snprintf(head, sizeof head, "LC %02d ", n);
  std::string line = head;
  const std::string words = "The quick brown fox jumps over the lazy dog 0123456789 ";
  for (size_t i = 0; line.size() < 100; ++i) line += words[i % words.size()];
  return line;
}

std::string Text(const std::string& lineEnd) {
  std::string text;
  for (int n = 1; n <= kLines; ++n) text += TextLine(n) + lineEnd;
  return text;
}

void ExpectEachLineOnceInOrder(const std::string& received, const std::string& lineEnd) {
  EXPECT_NE(received.find(Text(lineEnd)), std::string::npos) << received;
  for (int n = 1; n <= kLines; ++n) {
    const std::string line = TextLine(n);
    int times = 0;
    for (size_t at = received.find(line); at != std::string::npos;
         at = received.find(line, at + line.size())) {
      ++times;
    }
    EXPECT_EQ(times, 1) << "line " << n;
  }
}

struct Figures {
  int64_t tookMs = 0;  // 0: not all delivered
  int iFrames = 0;     // I-frames the sender's modem put on the air
  int polls = 0;       // the sender's
  int rejects = 0;     // the receiver's
  support::FaultCounts faults;
};

// What the sender's and the receiver's Direwolf printed of the link, and what the channel
// did to it.
Figures Count(const support::DirewolfPair& air, int sendersModem, const std::string& sender,
              const std::string& receiver, int64_t tookMs) {
  const support::DirewolfPeer& sendersPeer = sendersModem == 0 ? air.First() : air.Second();
  const support::DirewolfPeer& receiversPeer = sendersModem == 0 ? air.Second() : air.First();
  Figures figures;
  figures.tookMs = tookMs;
  figures.faults = air.Faults();
  for (const support::DirewolfFrame& frame : support::FramesPrinted(sendersPeer.Lines())) {
    if (!frame.sent || frame.from != sender) continue;
    figures.iFrames += frame.kind == "I";
    figures.polls += support::IsPoll(frame);
  }
  for (const support::DirewolfFrame& frame : support::FramesPrinted(receiversPeer.Lines())) {
    if (frame.sent && frame.from == receiver) figures.rejects += frame.kind == "REJ";
  }
  return figures;
}

void PrintFigures(const std::string& who, const LossyCase& c, const Figures& f) {
  std::cout << "[ figures  ] " << c.name << ", " << who << ": ";
  if (f.tookMs > 0) {
    std::cout << Text("\r").size() << " bytes in " << f.tookMs / 1000.0 << " s";
  } else {
    std::cout << "not all delivered";
  }
  std::cout << "; " << f.iFrames << " I-frames sent, " << f.polls << " polls, " << f.rejects
            << " REJ; channel: " << f.faults.lost << " lost, " << f.faults.garbled
            << " garbled, " << f.faults.collided << " collided\n";
}

class KorvianOnALossyChannel : public KorvianOnDirewolf,
                               public ::testing::WithParamInterface<LossyCase> {
 protected:
  // Waits for done, asking the remote meanwhile how many of its frames are outstanding.
  bool WaitAsking(const std::function<bool()>& done) {
    int64_t askedMs = 0;
    return Wait(
        [&] {
          if (support::NowMs() - askedMs >= kAskMs) {
            askedMs = support::NowMs();
            remote_.AskOutstanding(kRemote, kKorvian);
          }
          return done();
        },
        kTransferWaitMs);
  }
};

TEST_P(KorvianOnALossyChannel, SendsEveryLineExactlyOnce) {
  StartAll(kModemBaud, kLinkSettings, GetParam().faults);
  if (HasFatalFailure()) return;
  ConnectFromKorvian();
  if (HasFatalFailure()) return;
  const int64_t startMs = support::NowMs();
  korvian_->Type(Text("\r"));  // converse mode: each line goes as it is typed
  const std::string last = TextLine(kLines);
  ASSERT_TRUE(Wait([&] { return remote_.DataFrom(kKorvian).find(last) != std::string::npos; },
                   kTransferWaitMs))
      << Dump();
  const int64_t tookMs = support::NowMs() - startMs;
  Wait([] { return false; }, kSettleMs);
  ExpectEachLineOnceInOrder(remote_.DataFrom(kKorvian), "\r");
  ExpectNoProtocolFault();
  PrintFigures("KORVIAN to Direwolf", GetParam(), Count(air_, 1, kKorvian, kRemote, tookMs));
}

TEST_P(KorvianOnALossyChannel, ReceivesEveryLineExactlyOnce) {
  StartAll(kModemBaud, kLinkSettings, GetParam().faults);
  if (HasFatalFailure()) return;
  ConnectFromKorvian();
  if (HasFatalFailure()) return;
  korvian_->Alt('l');
  ASSERT_TRUE(Shown("Letzte Logdatei")) << Dump();
  korvian_->Type("\r");
  ASSERT_TRUE(Shown("LOG:KORVIAN.LOG>ON")) << Dump();
  const int64_t startMs = support::NowMs();
  remote_.Send(kRemote, kKorvian, Text("\r"));
  // Enough of the last line to know it on the screen, where a row holds less.
  const std::string last = TextLine(kLines).substr(0, 60);
  int64_t tookMs = 0;
  // Done once the last line is shown and Direwolf has every frame acknowledged.
  ASSERT_TRUE(WaitAsking([&] {
    if (tookMs == 0 && korvian_->program->Screen().Shows(last)) {
      tookMs = support::NowMs() - startMs;
    }
    return tookMs > 0 && remote_.Outstanding() == 0;
  })) << Dump();
  korvian_->Alt('l');
  ASSERT_TRUE(Shown("Logdatei geschlossen")) << Dump();
  // The TNC ends each line it gives the terminal with CR LF (AUTOLF ON).
  ExpectEachLineOnceInOrder(korvian_->ReadFile("KORVIAN.LOG"), "\r\n");
  ExpectNoProtocolFault();
  PrintFigures("Direwolf to KORVIAN", GetParam(), Count(air_, 0, kRemote, kKorvian, tookMs));
}

INSTANTIATE_TEST_SUITE_P(At1200, KorvianOnALossyChannel, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// Two Direwolf stations on the same channel with the same settings, for the figures.
constexpr const char* kSecondStation = "N0DW2";

class DirewolfOnALossyChannel : public ::testing::TestWithParam<LossyCase> {
 protected:
  void TearDown() override {
    if (HasFailure()) {
      std::cout << air_.First().Transcript() << "---\n" << air_.Second().Transcript();
    }
    receiver_.Close();
    sender_.Close();
    air_.Stop();
  }
  bool Wait(const std::function<bool()>& condition, int timeoutMs) {
    const int64_t endMs = support::NowMs() + timeoutMs;
    while (support::NowMs() < endMs) {
      receiver_.Receive(10);
      sender_.Receive(0);
      if (condition()) return true;
    }
    return false;
  }

  support::DirewolfPair air_;
  support::AgwClient receiver_;
  support::AgwClient sender_;
};

TEST_P(DirewolfOnALossyChannel, SendsEveryLineExactlyOnce) {
  ASSERT_TRUE(air_.Start(kModemBaud, {kRemote, kLinkSettings}, {kSecondStation, kLinkSettings},
                         GetParam().faults))
      << air_.Error();
  ASSERT_TRUE(receiver_.Open(air_.First().AgwPort(), kWaitMs));
  ASSERT_TRUE(receiver_.Register(kRemote, kWaitMs));
  ASSERT_TRUE(sender_.Open(air_.Second().AgwPort(), kWaitMs));
  ASSERT_TRUE(sender_.Register(kSecondStation, kWaitMs));
  sender_.Connect(kSecondStation, kRemote);
  ASSERT_TRUE(Wait([&] { return sender_.Came('C', kRemote); }, kWaitMs));
  const int64_t startMs = support::NowMs();
  sender_.Send(kSecondStation, kRemote, Text("\r"));
  const std::string last = TextLine(kLines);
  ASSERT_TRUE(Wait(
      [&] { return receiver_.DataFrom(kSecondStation).find(last) != std::string::npos; },
      kTransferWaitMs));
  const int64_t tookMs = support::NowMs() - startMs;
  Wait([] { return false; }, kSettleMs);
  ExpectEachLineOnceInOrder(receiver_.DataFrom(kSecondStation), "\r");
  PrintFigures("Direwolf to Direwolf", GetParam(),
               Count(air_, 1, kSecondStation, kRemote, tookMs));
}

INSTANTIATE_TEST_SUITE_P(At1200, DirewolfOnALossyChannel, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace interop
