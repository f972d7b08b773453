// Two KORVIANs on the built-in TNC over the KISS hub of korvian-tnc at 1200 bit/s with lost
// frames, their lines set for binary data (8 data bits, no parity, hardware handshake): a
// file of every byte value goes with ALT-U (#BIN#) one way and back with ALT-Y (YAPP), each
// received on its own into the station's EMPFANG folder, byte for byte.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

#include "support/korvian_station.h"
#include "support/tnc_tool.h"

namespace {

constexpr int kWaitMs = 30000;
constexpr int kTransferMs = 240000;

// The settings of the test fixture with the line set for binary data.
std::string BinarySettings() {
  std::ifstream in(std::filesystem::path(KORVIAN_SOURCE_DIR) / "tests/config/fixtures/KORVIAN.DEF",
                   std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  std::string settings = text.str();
  settings.replace(settings.find("       7 = DataBits"), 19, "       8 = DataBits");
  settings.replace(settings.find("e        = Parity"), 1, "K");
  settings.replace(settings.find("S        = {Xon"), 1, "H");
  return settings;
}

std::string EveryByteValueTwice() {
  std::string bytes;
  for (int round = 0; round < 2; ++round) {
    for (int i = 0; i < 256; ++i) bytes += static_cast<char>(round == 0 ? i : 255 - i);
  }
  return bytes;
}

class BinaryFilesOnKiss : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(hub_.Start({"--kiss-hub", "0", "--baud", "1200", "--loss", "10"})) << hub_.Error();
    a_ = std::make_unique<support::KorvianStation>(hub_.Endpoint());
    b_ = std::make_unique<support::KorvianStation>(hub_.Endpoint());
    const char* calls[] = {"N0AAA", "N0BBB"};
    int i = 0;
    for (support::KorvianStation* station : {a_.get(), b_.get()}) {
      station->WriteFile("KORVIAN.DEF", BinarySettings());
      ASSERT_TRUE(station->Start()) << station->program->Error();
      ASSERT_TRUE(Shown(*station, "Universelles  Terminalprogramm")) << station->Dump();
      station->Type("\r");
      ASSERT_TRUE(Shown(*station, "DAY  ")) << station->Dump();
      station->Type(std::string("MYCALL ") + calls[i++] + "\r");
      ASSERT_TRUE(Shown(*station, "MYCALL   was NOCALL")) << station->Dump();
    }
    a_->Type("C N0BBB\r");
    ASSERT_TRUE(Shown(*a_, "*** CONNECTED to N0BBB")) << a_->Dump();
    ASSERT_TRUE(Shown(*b_, "*** CONNECTED to N0AAA")) << b_->Dump();
  }

  // Waits for the text on one station while the other goes on being read.
  bool Shown(support::KorvianStation& station, std::string_view text, int timeoutMs = kWaitMs) {
    support::KorvianStation* other = &station == a_.get() ? b_.get() : a_.get();
    return station.program->WaitUntil(
        [&] {
          if (other != nullptr && other->program) other->program->Pump(0);
          return station.program->Screen().Shows(text);
        },
        timeoutMs);
  }

  support::TncTool hub_;
  std::unique_ptr<support::KorvianStation> a_;
  std::unique_ptr<support::KorvianStation> b_;
};

TEST_F(BinaryFilesOnKiss, EveryByteValueGoesWithBinAndComesBackWithYapp) {
  const std::string contents = EveryByteValueTwice();
  a_->WriteFile("ALL.BIN", contents);
  a_->Alt('u');
  ASSERT_TRUE(Shown(*a_, "[ SENDE Bin\xC3\xA4rdatei:")) << a_->Dump();
  a_->Type("ALL.BIN\r");
  ASSERT_TRUE(Shown(*b_, ">> 512 Bytes aus EMPFANG/ALL.BIN empfangen", kTransferMs)) << b_->Dump();
  ASSERT_TRUE(Shown(*a_, ">> 512 Bytes aus ALL.BIN gesendet", kTransferMs)) << a_->Dump();
  EXPECT_EQ(b_->ReadFile("EMPFANG/ALL.BIN"), contents);

  b_->Alt('y');
  ASSERT_TRUE(Shown(*b_, "[ SENDE Bin\xC3\xA4rdatei:")) << b_->Dump();
  b_->Type("EMPFANG/ALL.BIN\r");
  ASSERT_TRUE(Shown(*a_, ">> 512 Bytes aus EMPFANG/ALL.BIN empfangen", kTransferMs)) << a_->Dump();
  ASSERT_TRUE(Shown(*b_, ">> 512 Bytes aus ALL.BIN gesendet", kTransferMs)) << b_->Dump();
  EXPECT_EQ(a_->ReadFile("EMPFANG/ALL.BIN"), contents);

  // Both back in converse mode: text goes over the link again.
  a_->Type("after the files\r");
  ASSERT_TRUE(Shown(*b_, "after the files")) << b_->Dump();
}

}  // namespace
