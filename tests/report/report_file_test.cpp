// One run writes a report at a time.
#include "report/report_file.h"

#include <gtest/gtest.h>

#include "state/error.h"
#include "support/run_program.h"

namespace swctt {
namespace {

TEST(ReportFile, ASecondWriterIsRefusedBeforeItChangesAnything) {
  const test::TempDir dir;
  const std::string path = (dir.path() / "r.out").string();
  dir.write("r.out", "an earlier report\r\n");
  {
    ReportFile first(path, std::nullopt);
    try {
      ReportFile second(path, std::nullopt);
      ADD_FAILURE() << "a second writer was let in";
    } catch (const Error& error) {
      EXPECT_EQ(std::string(error.what()), "report file '" + path + "' is in use by another run");
    }
    EXPECT_EQ(dir.read("r.out"), "an earlier report\r\n");
    first.append("1 the first record\r\n");
    first.close();
  }
  EXPECT_EQ(dir.read("r.out"), "1 the first record\r\n");
  // Closed, the file is free again; a device is never held.
  ReportFile again(path, std::nullopt);
  ReportFile null_1("/dev/null", std::nullopt);
  ReportFile null_2("/dev/null", std::nullopt);
}

}  // namespace
}  // namespace swctt
