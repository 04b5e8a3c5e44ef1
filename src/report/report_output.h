#pragma once

#include <string>
#include <string_view>

namespace swctt {

/// Where the finished bytes of the report go. Implementations may buffer;
/// `append` and `flush` throw swctt::Error when the bytes cannot be written.
class ReportOutput {
 public:
  virtual ~ReportOutput() = default;

  /// Appends complete report lines (CR LF included).
  virtual void append(std::string_view bytes) = 0;

  /// Pushes everything appended so far to its destination.
  virtual void flush() = 0;
};

/// Keeps the report in memory: for tests, the fuzzer and in-process reruns.
class StringReportOutput final : public ReportOutput {
 public:
  void append(std::string_view bytes) override { text_.append(bytes); }
  void flush() override {}

  const std::string& text() const { return text_; }
  void clear() { text_.clear(); }

 private:
  std::string text_;
};

/// Discards the report: for in-process runs that only need the run state.
class NullReportOutput final : public ReportOutput {
 public:
  void append(std::string_view) override {}
  void flush() override {}
};

}  // namespace swctt
