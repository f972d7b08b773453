// Two KORVIANs, each with COM1 on the built-in TNC and a kiss:tcp: line to the KISS hub of
// korvian-tnc (--kiss-hub), as two stations on one channel: connect, text both ways, a file
// sent with ALT-S, a remote request answered over the link, disconnect; text that arrives
// whole and in order although the hub loses frames, or although it is restarted meanwhile;
// and the monitor of a beacon and an unconnected line.
#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "support/korvian_station.h"
#include "support/tnc_tool.h"

namespace {

constexpr int kWaitMs = 30000;

// A station of the channel: its folder and program, and the callsign it sets.
struct Station : support::KorvianStation {
  Station(const std::string& call, const std::string& line)
      : support::KorvianStation(line), call(call) {}
  const std::string call;
};

struct HubCounts {
  size_t carried = 0;
  size_t lost = 0;
};

// The lines "PREFIX1" to "PREFIXcount" each on a row of their own of the screen, once each
// and in order.
void ExpectEachLineOnceInOrder(const std::string& shown, const std::string& prefix, int count) {
  size_t at = 0;
  for (int i = 1; i <= count; ++i) {
    const std::string line = prefix + std::to_string(i) + "\n";
    const size_t found = shown.find(line, at);
    ASSERT_NE(found, std::string::npos) << line << "\n" << shown;
    EXPECT_EQ(shown.find(line, found + line.size()), std::string::npos) << line << " twice";
    at = found + line.size();
  }
}

class TwoStationsOnKiss : public ::testing::Test {
 protected:
  // Starts the hub with the options and both programs on it, past the banner, with their
  // callsigns set.
  void StartBoth(const std::vector<std::string>& hubOptions = {}) {
    std::vector<std::string> args = {"--kiss-hub", "0"};
    args.insert(args.end(), hubOptions.begin(), hubOptions.end());
    ASSERT_TRUE(hub_->Start(args)) << hub_->Error();
    a_ = std::make_unique<Station>("N0AAA", hub_->Endpoint());
    b_ = std::make_unique<Station>("N0BBB", hub_->Endpoint());
    for (Station* station : {a_.get(), b_.get()}) {
      ASSERT_TRUE(station->Start()) << station->program->Error();
      ASSERT_TRUE(Shown(*station, "Universelles  Terminalprogramm"));
      station->Type("\r");
      ASSERT_TRUE(Shown(*station, "KORVIAN built-in TNC-2 for KISS modems")) << station->Dump();
      ASSERT_TRUE(Shown(*station, "DAY  ")) << station->Dump();
      station->Type("MYCALL " + station->call + "\r");
      ASSERT_TRUE(Shown(*station, "MYCALL   was NOCALL")) << station->Dump();
    }
    ASSERT_TRUE(hub_->WaitForOutput("2 on the channel", kWaitMs)) << hub_->Output();
  }

  // Waits until the condition holds for the station, reading the other station's screen
  // all the while.
  bool Wait(Station& station, const std::function<bool()>& condition, int timeoutMs = kWaitMs) {
    Station& other = &station == a_.get() ? *b_ : *a_;
    return station.program->WaitUntil(
        [&] {
          if (other.program) other.program->Pump(0);
          return condition();
        },
        timeoutMs);
  }
  bool Shown(Station& station, std::string_view text, int timeoutMs = kWaitMs) {
    return Wait(
        station, [&] { return station.program->Screen().Shows(text); }, timeoutMs);
  }

  // The hub ends and starts again on its port, as a modem restarted; each station shows
  // that its modem is missing in between.
  void RestartHub() {
    const std::string endpoint = hub_->Endpoint();
    int exitCode = -1;
    ASSERT_TRUE(hub_->Stop(kWaitMs, exitCode));
    for (Station* station : {a_.get(), b_.get()}) {
      ASSERT_TRUE(Shown(*station, "Modem fehlt")) << station->Dump();
    }
    hub_ = std::make_unique<support::TncTool>();
    ASSERT_TRUE(hub_->Start({"--kiss-hub", endpoint.substr(endpoint.rfind(':') + 1)}))
        << hub_->Error();
    ASSERT_EQ(hub_->Endpoint(), endpoint);
  }

  void Connect() {
    a_->Type("C N0BBB\r");
    ASSERT_TRUE(Shown(*a_, "*** CONNECTED to N0BBB")) << a_->Dump();
    ASSERT_TRUE(Shown(*b_, "*** CONNECTED to N0AAA")) << b_->Dump();
  }

  // Ends both programs, then the hub, and reads what the hub says it carried.
  HubCounts EndBoth() {
    for (Station* station : {a_.get(), b_.get()}) {
      station->Alt('x');
      int exitCode = -1;
      EXPECT_TRUE(station->program->WaitForExit(kWaitMs, exitCode)) << station->Dump();
      EXPECT_EQ(exitCode, 0);
    }
    int exitCode = -1;
    EXPECT_TRUE(hub_->Stop(kWaitMs, exitCode));
    EXPECT_EQ(exitCode, 0);
    HubCounts counts;
    EXPECT_TRUE(hub_->WaitForOutput(" dropped\n", kWaitMs)) << hub_->Output();
    const size_t at = hub_->Output().find("frames: ");
    EXPECT_NE(at, std::string::npos) << hub_->Output();
    if (at != std::string::npos) {
      std::sscanf(hub_->Output().c_str() + at, "frames: %zu carried, %zu lost", &counts.carried,
                  &counts.lost);
    }
    return counts;
  }

  std::unique_ptr<support::TncTool> hub_ = std::make_unique<support::TncTool>();
  std::unique_ptr<Station> a_;
  std::unique_ptr<Station> b_;
};

TEST_F(TwoStationsOnKiss, ConnectTalkSendAFileAnswerARemoteRequestAndDisconnect) {
  StartBoth();
  Connect();

  a_->Type("Hello from A\r");
  ASSERT_TRUE(Shown(*b_, "Hello from A")) << b_->Dump();
  b_->Type("Hello from B\r");
  ASSERT_TRUE(Shown(*a_, "Hello from B")) << a_->Dump();

  // A file with ALT-S from A; B logs what arrives.
  std::string file;
  for (int i = 1; i <= 12; ++i) {
    file += "Line " + std::to_string(i) + " of the file over KISS: 0123456789 abcdefghij\r\n";
  }
  a_->WriteFile("MESSAGE.TXT", file);
  b_->Alt('l');
  ASSERT_TRUE(Shown(*b_, "Letzte Logdatei")) << b_->Dump();
  b_->Type("\r");
  ASSERT_TRUE(Shown(*b_, "LOG:KORVIAN.LOG>ON")) << b_->Dump();
  a_->Alt('s');
  ASSERT_TRUE(Shown(*a_, "[ SENDE ASCII-Text:")) << a_->Dump();
  a_->Type("MESSAGE.TXT\r");
  ASSERT_TRUE(Shown(*a_,
                    ">> Datei\xC3\xBC"
                    "bertragung beendet !"))
      << a_->Dump();
  ASSERT_TRUE(Shown(*b_, "Line 12 of the file over KISS: 0123456789 abcdefghij")) << b_->Dump();
  // The greeting follows the file, so the file's last line end is in the log too.
  ASSERT_TRUE(Shown(*b_, "73 from:")) << b_->Dump();
  b_->Alt('l');
  ASSERT_TRUE(Shown(*b_, "Logdatei geschlossen")) << b_->Dump();
  EXPECT_NE(b_->ReadFile("KORVIAN.LOG").find(file), std::string::npos)
      << b_->ReadFile("KORVIAN.LOG");

  // B asks A's terminal for its help file, key by key as a person types: B's TNC echoes
  // each key, and only the echo of the last key typed is no request to B itself.
  ASSERT_TRUE(b_->TypeKeyByKey("/$H", kWaitMs)) << b_->Dump();
  b_->Type("\r");
  ASSERT_TRUE(Shown(*b_, "KORVIAN demo station - help")) << b_->Dump();

  a_->Type("\x03");
  ASSERT_TRUE(Shown(*a_, "cmd:")) << a_->Dump();
  a_->Type("D\r");
  ASSERT_TRUE(Shown(*a_, "*** DISCONNECTED")) << a_->Dump();
  ASSERT_TRUE(Shown(*b_, "*** DISCONNECTED")) << b_->Dump();
  EXPECT_GT(EndBoth().carried, 10u);
}

TEST_F(TwoStationsOnKiss, TextArrivesWholeAndInOrderWhenTheHubLosesFrames) {
  StartBoth({"--loss", "25"});
  for (Station* station : {a_.get(), b_.get()}) {
    station->Type(
        "\x03"
        "FRACK 1\r");
    ASSERT_TRUE(Shown(*station, "FRACK    was 3")) << station->Dump();
  }
  Connect();
  std::string lines;
  for (int i = 1; i <= 16; ++i) lines += "lossy line " + std::to_string(i) + "\r";
  a_->Type(lines);
  ASSERT_TRUE(Shown(*b_, "lossy line 16")) << b_->Dump();
  ExpectEachLineOnceInOrder(b_->Dump(), "lossy line ", 16);
  EXPECT_GT(EndBoth().lost, 0u);
}

// The hub is the modem of both stations: restarted while a text goes over the link, the
// TNCs keep their frames meanwhile, the link survives, and every line arrives once.
TEST_F(TwoStationsOnKiss, ALinkSurvivesTheModemRestartedDuringATransferAndEveryLineArrivesOnce) {
  StartBoth({"--baud", "1200"});  // the text takes some seconds
  Connect();
  std::string lines;
  for (int i = 1; i <= 16; ++i) lines += "restart line " + std::to_string(i) + "\r";
  a_->Type(lines);
  ASSERT_TRUE(Shown(*b_, "restart line 2")) << b_->Dump();  // under way
  RestartHub();
  ASSERT_FALSE(b_->program->Screen().Shows("restart line 16")) << "the restart came too late";
  ASSERT_TRUE(Shown(*b_, "restart line 16")) << b_->Dump();
  ExpectEachLineOnceInOrder(b_->Dump(), "restart line ", 16);
  for (Station* station : {a_.get(), b_.get()}) {
    EXPECT_FALSE(station->program->Screen().Shows("DISCONNECTED")) << station->Dump();
  }
  EndBoth();
}

TEST_F(TwoStationsOnKiss, OneMonitorsTheBeaconAndTheUnprotoLineOfTheOther) {
  StartBoth();
  a_->Type("BTEXT Beacon of N0AAA\r");
  ASSERT_TRUE(Shown(*a_, "BTEXT    was")) << a_->Dump();
  a_->Type("BEACON EVERY 1\r");
  ASSERT_TRUE(Shown(*a_, "BEACON   was EVERY 0")) << a_->Dump();
  a_->Type("K\rUnproto from A\r");
  ASSERT_TRUE(Shown(*b_, "N0AAA>CQ:Unproto from A")) << b_->Dump();
  ASSERT_TRUE(Shown(*b_, "N0AAA>CQ:Beacon of N0AAA")) << b_->Dump();  // after 10 s
  a_->Type(
      "\x03"
      "BEACON EVERY 0\r");
  ASSERT_TRUE(Shown(*a_, "BEACON   was EVERY 1")) << a_->Dump();
  EndBoth();
}

}  // namespace
