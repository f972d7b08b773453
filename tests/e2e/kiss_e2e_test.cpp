// Two KORVIANs, each with COM1 on the built-in TNC and a kiss:tcp: line to the KISS hub of
// korvian-tnc (--kiss-hub), as two stations on one channel: connect, text both ways, a file
// sent with ALT-S, a remote request answered over the link, disconnect; text that arrives
// whole and in order although the hub loses frames, or although it is restarted meanwhile;
// and the monitor of a beacon and an unconnected line.
#include <gtest/gtest.h>

#include <string>

#include "e2e/two_stations_on_kiss.h"

namespace {

using e2e::ExpectEachLineOnceInOrder;
using e2e::HubCounts;
using e2e::kWaitMs;
using e2e::Station;
using e2e::TwoStationsOnKiss;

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
