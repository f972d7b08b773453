// Lines that come back: what the card sees while its line is lost and after it returned,
// the notice over the screen and the end report, and the ways back of a device path
// (inotify, the fallback) and of a server (the backoff), on real ptys and sockets.
#include "platform/returning_line.h"

#include <gtest/gtest.h>
#include <pty.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/cpu.h"
#include "platform/device_return.h"
#include "platform/host_notice.h"
#include "platform/machine.h"
#include "platform/memory_line.h"
#include "platform/server_return.h"
#include "platform/tcp_connect.h"
#include "support/pty_program.h"
#include "support/tcp_peer.h"

namespace {

constexpr uint16_t kCom1 = 0x3F8;
constexpr uint8_t kMsrCtsDsr = 0x30;

void ProgramCard(uint16_t divisor, uint8_t lcr) {
  pc::PortOut(kCom1 + 3, 0x80);
  pc::PortOut(kCom1 + 0, static_cast<uint8_t>(divisor & 0xFF));
  pc::PortOut(kCom1 + 1, static_cast<uint8_t>(divisor >> 8));
  pc::PortOut(kCom1 + 3, lcr);
}

using Clock = std::chrono::steady_clock;
int MsSince(Clock::time_point start) {
  return static_cast<int>(
      std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

// A symlink in a folder of its own to a pty that the test plays; the pty can be closed and
// a new one put behind the link.
class LinkedPtyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    pc::UseVirtualClock(false);
    pc::ResetMachine();
    std::string pattern =
        (std::filesystem::temp_directory_path() / "korvian-return-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir_ = pattern;
    link_ = dir_ / "tnc";
  }
  void TearDown() override {
    pc::ResetMachine();
    pty_.reset();
    std::error_code ignored;
    std::filesystem::remove_all(dir_, ignored);
    pc::UseVirtualClock(true);
  }
  void PlugIn(const std::filesystem::path& link) {
    pty_ = std::make_unique<support::PtyPeer>();
    ASSERT_TRUE(pty_->Open());
    std::filesystem::create_directories(link.parent_path());
    std::filesystem::create_symlink(pty_->SlavePath(), link);
  }
  void Unplug(const std::filesystem::path& link) {
    pty_.reset();
    std::filesystem::remove(link);
  }
  // Opens COM1 on the link the way the port map does.
  void AttachLink(const std::filesystem::path& link) {
    std::string device = link.string();
    pc::AttachLineOpener(1, device,
                         [device](std::string& why) { return pc::OpenReturningLine(device, why); });
    ProgramCard(12, 0x03);
  }
  // Runs the machine until the condition holds, at most timeoutMs.
  static bool RunUntil(const std::function<bool()>& condition, int timeoutMs) {
    Clock::time_point start = Clock::now();
    while (!condition()) {
      if (MsSince(start) > timeoutMs) return false;
      pc::Delay(1);
    }
    return true;
  }
  static bool Lost() { return !pc::NoticeTexts().empty(); }

  std::filesystem::path dir_;
  std::filesystem::path link_;
  std::unique_ptr<support::PtyPeer> pty_;
};

TEST_F(LinkedPtyTest, ALinkThatGoesAndComesBackIsTakenUpAtOnce) {
  PlugIn(link_);
  AttachLink(link_);
  Unplug(link_);
  ASSERT_TRUE(RunUntil(Lost, 1000));
  Clock::time_point back = Clock::now();
  PlugIn(link_);
  ASSERT_TRUE(RunUntil([] { return !Lost(); }, 1000));
  EXPECT_LT(MsSince(back), 1000) << "inotify, not the two-second fallback";
}

}  // namespace
