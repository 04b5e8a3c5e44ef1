// `swctt campaign` finds the Python package beside the program: in its build
// tree or under its install prefix, and nowhere else.
#include "command/python_command.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "state/error.h"
#include "support/run_program.h"

namespace swctt {
namespace {

namespace fs = std::filesystem;

void make_package(const fs::path& folder) {
  fs::create_directories(folder / "swctt");
  std::ofstream(folder / "swctt" / "__init__.py") << "\n";
}

TEST(PythonCommand, FindsThePackageInTheBuildTreeOrUnderThePrefix) {
  const test::TempDir dir;
  const fs::path root = fs::canonical(dir.path());
  const PythonPlace place{"/usr/bin/python3", "lib/python3.11/site-packages"};

  make_package(root / "build" / "python");
  EXPECT_EQ(package_folder_beside((root / "build" / "swctt").string(), place),
            (root / "build" / "python").string());

  make_package(root / "prefix" / "lib" / "python3.11" / "site-packages");
  fs::create_directories(root / "prefix" / "bin");
  EXPECT_EQ(package_folder_beside((root / "prefix" / "bin" / "swctt").string(), place),
            (root / "prefix" / "lib" / "python3.11" / "site-packages").string());

  // A folder without the package's __init__.py, or a build without a site
  // folder: the interpreter's own search.
  fs::create_directories(root / "bare" / "python" / "swctt");
  EXPECT_EQ(package_folder_beside((root / "bare" / "swctt").string(), place), "");
  EXPECT_EQ(
      package_folder_beside((root / "prefix" / "bin" / "swctt").string(), {"/usr/bin/python3", ""}),
      "");
}

TEST(PythonCommand, AnInterpreterThatCannotRunIsAnError) {
  try {
    hand_over_to_python({"campaign", "c.yaml"}, {"/nonexistent/python3", ""});
    FAIL() << "returned";
  } catch (const Error& error) {
    EXPECT_EQ(std::string(error.what()),
              "swctt campaign needs Python: '/nonexistent/python3' cannot be run: No such file or "
              "directory");
    EXPECT_EQ(error.status(), 1);
  }
}

}  // namespace
}  // namespace swctt
