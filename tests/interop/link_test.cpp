// A link between KORVIAN and a station on Direwolf's own connected mode, opened from either
// side and closed from either side, with a line of text each way, at 9600 bit/s (the
// channel's speed is not the point here). Direwolf opens with SABME; a version 2.0 station
// answers it at once (DM or FRMR), so that Direwolf falls back to SABM and the link is up
// within a few seconds rather than after three unanswered SABME.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "interop/korvian_on_direwolf.h"

namespace interop {
namespace {

constexpr int64_t kConnectFromDirewolfMs = 6000;

struct LinkCase {
  const char* name;
  bool korvianConnects;
  bool korvianDisconnects;
};

void PrintTo(const LinkCase& c, std::ostream* out) {
  *out << c.name;
}

class LinkWithDirewolf : public KorvianOnDirewolf,
                         public ::testing::WithParamInterface<LinkCase> {};

TEST_P(LinkWithDirewolf, OpensCarriesALineEachWayAndCloses) {
  const LinkCase& c = GetParam();
  StartAll(9600);
  if (HasFatalFailure()) return;
  if (c.korvianConnects) {
    ConnectFromKorvian();
    if (HasFatalFailure()) return;
  } else {
    int64_t connectMs = 0;
    ConnectFromRemote(connectMs);
    if (HasFatalFailure()) return;
    EXPECT_LE(connectMs, kConnectFromDirewolfMs) << "the connect from Direwolf";
  }

  korvian_->Type("Hello from KORVIAN\r");
  EXPECT_TRUE(Wait([&] {
    return remote_.DataFrom(kKorvian).find("Hello from KORVIAN\r") != std::string::npos;
  })) << remote_.DataFrom(kKorvian);
  remote_.Send(kRemote, kKorvian, "Hello from Direwolf\r");
  EXPECT_TRUE(Shown("Hello from Direwolf")) << Dump();

  if (c.korvianDisconnects) {
    DisconnectFromKorvian();
  } else {
    DisconnectFromRemote();
  }
  ExpectNoProtocolFault();
}

INSTANTIATE_TEST_SUITE_P(
    EachWay, LinkWithDirewolf,
    ::testing::Values(LinkCase{"KorvianConnectsDirewolfDisconnects", true, false},
                      LinkCase{"DirewolfConnectsKorvianDisconnects", false, true}),
    [](const ::testing::TestParamInfo<LinkCase>& info) { return info.param.name; });

}  // namespace
}  // namespace interop
