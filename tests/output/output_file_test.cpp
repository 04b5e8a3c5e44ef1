// A result file replaces its target only when it is complete, and one run
// at a time writes it.
#include "output/output_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "state/error.h"
#include "support/run_program.h"

namespace swctt {
namespace {

namespace fs = std::filesystem;

// The names in the folder that start with a dot: temporary files.
std::vector<std::string> hidden(const test::TempDir& dir) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir.path())) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".")) names.push_back(name);
  }
  return names;
}

std::string message_of(const std::function<void()>& action) {
  try {
    action();
  } catch (const Error& error) {
    return error.what();
  }
  return "no error";
}

TEST(OutputFile, ReplacesTheTargetOnlyWhenCommitted) {
  const test::TempDir dir;
  const std::string target = (dir.path() / "r.json").string();
  dir.write("r.json", "earlier");
  {
    OutputFile file("JSON file", target);
    file.write("new ");
    EXPECT_EQ(dir.read("r.json"), "earlier");  // nothing shows before the commit
    file.write("contents");
    file.commit();
  }
  EXPECT_EQ(dir.read("r.json"), "new contents");
  EXPECT_TRUE(hidden(dir).empty());
  {
    OutputFile dropped("JSON file", target);
    dropped.write(std::string(1 << 17, 'x'));  // more than one buffer: written out
  }
  EXPECT_EQ(dir.read("r.json"), "new contents");
  EXPECT_TRUE(hidden(dir).empty());
  // A commit that is not the first is refused.
  OutputFile once("JSON file", target);
  once.commit();
  EXPECT_EQ(dir.read("r.json"), "");
  EXPECT_NE(message_of([&] { once.write("more"); }).find("cannot be written"), std::string::npos);
}

TEST(OutputFile, ASecondWriterOfTheSameTargetIsRefusedAtOnce) {
  const test::TempDir dir;
  dir.write("r.svg", "earlier");
  const std::string target = (dir.path() / "r.svg").string();
  OutputFile first("SVG file", target);
  first.write("first");
  EXPECT_EQ(message_of([&] { OutputFile second("SVG file", target); }),
            "SVG file '" + target + "' is in use by another run");
  // Through another name of the same folder as well.
  const std::string other = (dir.path() / "." / "r.svg").string();
  EXPECT_NE(message_of([&] { OutputFile second("SVG file", other); }).find("is in use"),
            std::string::npos);
  first.commit();
  EXPECT_EQ(dir.read("r.svg"), "first");
  // Once committed, the target is free for the next run.
  OutputFile next("SVG file", target);
  next.write_and_commit("next");
  EXPECT_EQ(dir.read("r.svg"), "next");
}

TEST(OutputFile, TargetsThatAreNotPlainFiles) {
  const test::TempDir dir;
  // A link: the file it names is replaced, the link stays.
  dir.write("real.csv", "earlier");
  fs::create_symlink("real.csv", dir.path() / "link.csv");
  OutputFile("CSV file", (dir.path() / "link.csv").string()).write_and_commit("through the link");
  EXPECT_TRUE(fs::is_symlink(dir.path() / "link.csv"));
  EXPECT_EQ(dir.read("real.csv"), "through the link");
  // A device is written in place.
  OutputFile("CSV file", "/dev/null").write_and_commit("gone");
  EXPECT_TRUE(fs::is_character_file("/dev/null"));
  // A folder, and a folder that does not exist, are refused at once.
  fs::create_directory(dir.path() / "folder");
  const std::string folder = (dir.path() / "folder").string();
  EXPECT_EQ(message_of([&] { OutputFile("CSV file", folder); }),
            "CSV file '" + folder + "' cannot be opened for writing: Is a directory");
  const std::string missing = (dir.path() / "none" / "r.csv").string();
  EXPECT_EQ(message_of([&] { OutputFile("CSV file", missing); }),
            "CSV file '" + missing + "' cannot be opened for writing: No such file or directory");
  EXPECT_EQ(hidden(dir), std::vector<std::string>{});
}

TEST(OutputFile, ATemporaryLeftByAKilledRunIsTakenOver) {
  const test::TempDir dir;
  dir.write("r.csv", "earlier");
  dir.write(".r.csv.swctt-part", "half of a killed run's table");
  OutputFile("CSV file", (dir.path() / "r.csv").string()).write_and_commit("whole");
  EXPECT_EQ(dir.read("r.csv"), "whole");
  EXPECT_TRUE(hidden(dir).empty());
}

TEST(ScratchFile, HoldsTextUntilItIsCopiedAndLeavesNothing) {
  const test::TempDir dir;
  OutputFile out("SVG file", (dir.path() / "c.svg").string());
  {
    ScratchFile scratch(out);
    const std::string big(100000, 'b');
    scratch.write("a");
    scratch.write(big);
    out.write("<");
    scratch.copy_to(out);
    EXPECT_EQ(hidden(dir).size(), 1u);  // the output's own temporary alone
  }
  out.commit();
  EXPECT_EQ(dir.read("c.svg"), "<a" + std::string(100000, 'b'));
}

TEST(DistinctOutputs, AnOutputThatIsAnInputOrAnotherOutputIsRefused) {
  const test::TempDir dir;
  const auto deck = dir.write("deck.dat", "1");
  fs::create_hard_link(deck, dir.path() / "alias.dat");
  struct stat info {};
  ASSERT_EQ(::stat(deck.c_str(), &info), 0);
  const std::vector<NamedInput> inputs{{"input deck", deck.string(), {info.st_dev, info.st_ino}}};
  const std::string alias = (dir.path() / "alias.dat").string();
  EXPECT_EQ(message_of([&] {
              check_distinct_outputs(inputs, {{"JSON file", alias}});
            }),
            "JSON file '" + alias + "' is the input deck '" + deck.string() + "'");
  const std::string fresh = (dir.path() / "new.json").string();
  const std::string same = (dir.path() / "." / "new.json").string();
  EXPECT_EQ(message_of([&] {
              check_distinct_outputs(inputs, {{"JSON file", fresh}, {"SVG file", same}});
            }),
            "JSON file '" + fresh + "' and SVG file '" + same + "' are the same file");
  EXPECT_EQ(message_of([&] {
              check_distinct_outputs(inputs, {{"JSON file", fresh}});
            }),
            "no error");
  // A device takes any number of outputs.
  EXPECT_EQ(
      message_of([&] {
        check_distinct_outputs(inputs, {{"JSON file", "/dev/null"}, {"SVG file", "/dev/null"}});
      }),
      "no error");
}

TEST(OutputFile, ANameAsLongAsTheFileSystemTakesIsWritten) {
  const test::TempDir dir;
  // 255 bytes, the longest name; 243 bytes, the longest the temporary's dot
  // and ".swctt-part" leave room for, and one more.
  for (const std::size_t length : {std::size_t{243}, std::size_t{244}, std::size_t{255}}) {
    SCOPED_TRACE(length);
    const std::string name = std::string(length - 5, 'n') + ".json";
    const std::string target = (dir.path() / name).string();
    dir.write(name, "earlier");
    {
      OutputFile file("JSON file", target);
      file.write("contents");
      EXPECT_EQ(hidden(dir).size(), 1u);  // its temporary, beside it
      file.commit();
    }
    EXPECT_EQ(dir.read(name), "contents");
    EXPECT_TRUE(hidden(dir).empty());
  }
}

}  // namespace
}  // namespace swctt
