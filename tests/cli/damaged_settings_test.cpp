// bmsctl with a damaged ParaSeting.ini in its data folder: one line on stderr and the defaults.

#include <gtest/gtest.h>

#include "run_bmsctl.h"
#include "support/bad_files.h"
#include "support/temp_dir.h"

namespace {

TEST(BmsctlDamagedSettings, PollRunsOnTheDefaultsAndSaysWhy) {
  for (const bms::test::BadFile& bad : bms::test::badFiles()) {
    bms::test::TempDir dir;
    if (!bad.make(dir.path() / "ParaSeting.ini")) continue; // running as root: every file is readable
    const bms::test::Outcome o = bms::test::bmsctl(
        {"--port", "SIM", "poll", "--modules", "2", "--period", "0", "--count", "1", "--data-dir", dir.path().string()});
    EXPECT_EQ(o.code, 0) << bad.kind << ": " << o.err;
    EXPECT_NE(o.err.find("bmsctl: ParaSeting.ini cannot be used ("), std::string::npos) << bad.kind << ": " << o.err;
    EXPECT_NE(o.out.find("\"address\":2"), std::string::npos) << bad.kind << ": " << o.out;
  }
}

} // namespace
