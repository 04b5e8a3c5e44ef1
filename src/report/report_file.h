#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "report/report_output.h"
#include "state/file_identity.h"

namespace swctt {

/// The report file. Opened (created when missing) without touching an
/// existing file's contents; those are discarded only when the first record
/// is written, so a run that stops before its first record leaves the file
/// as it was. The first record goes to the file at once, so a file that
/// refuses writing fails there; later lines are buffered. A regular report
/// file is locked (flock) from opening to closing: a second run on the same
/// file fails at once, before it changes anything.
class ReportFile final : public ReportOutput {
 public:
  /// Opens `path` for writing. Throws swctt::Error naming the report file
  /// when it cannot be opened, is the open input deck `deck`, or is in use
  /// by another run.
  ReportFile(const std::string& path, std::optional<FileIdentity> deck);
  ~ReportFile() override;  // flushes what it can; close() reports failures
  ReportFile(const ReportFile&) = delete;
  ReportFile& operator=(const ReportFile&) = delete;

  void append(std::string_view bytes) override;
  void flush() override;

  /// Flushes and closes; throws swctt::Error when the lines cannot be written.
  void close();

 private:
  [[noreturn]] void fail(int error);
  void start();

  std::string path_;
  int fd_ = -1;
  bool regular_ = false;
  bool started_ = false;
  bool failed_ = false;
  std::size_t written_ = 0;   ///< bytes written since the start
  std::size_t line_end_ = 0;  ///< just after the last line end written
  std::string pending_;
};

}  // namespace swctt
