// Installing: CMake's install rules put the two programs, their manual pages and the demo
// folder under a DESTDIR; the installed pages render without a warning, and the installed
// programs run from there.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/run_command.h"
#include "support/temp_folder.h"

namespace {

namespace fs = std::filesystem;

class InstallTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dest_ = support::MakeTempFolder("korvian-install");
    ASSERT_FALSE(dest_.empty());
    // The component keeps the manifest of this install apart from a user's own
    // install_manifest.txt, which make uninstall reads.
    const support::CommandResult installed = support::RunCommand(
        {"/usr/bin/env", "DESTDIR=" + dest_.string(), KORVIAN_CMAKE_COMMAND, "--install",
         KORVIAN_BUILD_DIR, "--prefix", "/usr/local", "--component", "Unspecified"},
        dest_.string(), 60000);
    ASSERT_EQ(installed.exitCode, 0) << installed.out << installed.err;
  }
  void TearDown() override { fs::remove_all(dest_); }

  fs::path Installed(const std::string& path) const { return dest_ / "usr/local" / path; }

  fs::path dest_;
};

TEST_F(InstallTest, PutsTheProgramsPagesAndDemoFolderUnderThePrefix) {
  for (const char* program : {"bin/korvian", "bin/korvian-tnc"}) {
    EXPECT_TRUE(fs::is_regular_file(Installed(program))) << program;
    EXPECT_NE(fs::status(Installed(program)).permissions() & fs::perms::others_exec,
              fs::perms::none)
        << program;
  }
  for (const char* file :
       {"KORVIAN.HLP", "KORVIAN.INF", "KORVIAN.INI", "KORVIAN.MAC", "KORVIAN.PRT"}) {
    EXPECT_TRUE(fs::is_regular_file(Installed("share/korvian/demo") / file)) << file;
  }
  const support::CommandResult version =
      support::RunCommand({Installed("bin/korvian").string(), "--version"}, dest_.string());
  EXPECT_EQ(version.exitCode, 0);
  EXPECT_EQ(version.out.rfind("KORVIAN ", 0), 0u) << version.out;
}

TEST_F(InstallTest, TheManualPagesRenderWithTheirSectionsAndNoWarning) {
  struct Page {
    const char* file;
    std::vector<std::string> sections;
  } const pages[] = {
      {"korvian.1",
       {"NAME", "SYNOPSIS", "OPTIONS", "KEYS", "FILES", "PORT MAP", "ENVIRONMENT", "EXIT STATUS",
        "EXAMPLES", "share/korvian/demo", "/dev/serial/by-id/"}},
      {"korvian-tnc.1", {"NAME", "SYNOPSIS", "OPTIONS", "EXIT STATUS", "EXAMPLES"}},
  };
  const support::CommandResult version =
      support::RunCommand({KORVIAN_BINARY, "--version"}, dest_.string());
  for (const Page& page : pages) {
    SCOPED_TRACE(page.file);
    const fs::path path = Installed("share/man/man1") / page.file;
    ASSERT_TRUE(fs::is_regular_file(path));
    const support::CommandResult shown =
        support::RunCommand({"/usr/bin/env", "MANWIDTH=80", "MAN_KEEP_FORMATTING=", "man",
                             "--warnings", "-E", "UTF-8", "-l", path.string()},
                            dest_.string(), 60000);
    EXPECT_EQ(shown.exitCode, 0);
    EXPECT_EQ(shown.err, "") << "troff warnings";
    for (const std::string& section : page.sections) {
      EXPECT_NE(shown.out.find(section), std::string::npos) << section;
    }
    // The page's footer carries the version that the program reports.
    EXPECT_NE(shown.out.find(version.out.substr(0, version.out.size() - 1)), std::string::npos)
        << shown.out.substr(shown.out.size() > 200 ? shown.out.size() - 200 : 0);
  }
}

}  // namespace
