// Report writing speed: production lines (R15) and cumulative lines (R20)
// per second, into memory and into a file through a buffered output.
#include <benchmark/benchmark.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <string_view>

#include "report/report.h"
#include "report/report_output.h"
#include "state/error.h"

namespace {

using swctt::Record;

/// A plain buffered file output (stdio with a 64 KiB buffer) on a temporary
/// file; rewound now and then so the file stays small.
class TemporaryFileOutput final : public swctt::ReportOutput {
 public:
  TemporaryFileOutput() : file_(std::tmpfile()) {
    if (file_ == nullptr) throw swctt::Error("bench: no temporary file");
    std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
  }
  ~TemporaryFileOutput() override { std::fclose(file_); }
  TemporaryFileOutput(const TemporaryFileOutput&) = delete;
  TemporaryFileOutput& operator=(const TemporaryFileOutput&) = delete;

  void append(std::string_view bytes) override {
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) {
      throw swctt::Error("bench: write failed");
    }
  }
  void flush() override { std::fflush(file_); }
  void rewind() { std::rewind(file_); }

 private:
  std::FILE* file_;
  std::array<char, 1 << 16> buffer_{};
};

/// Reals of every form a report line shows: small and large exponents,
/// fixed forms with carries, zeros and negatives; a fixed sequence.
std::array<float, 1024> sample_reals() {
  std::array<float, 1024> reals{};
  std::uint32_t state = 12345;
  for (float& real : reals) {
    state = state * 1664525U + 1013904223U;                // LCG: the same values every run
    const int decade = static_cast<int>(state >> 28) - 8;  // 1e-8 .. 1e7
    const float mantissa = static_cast<float>((state >> 8) & 0xfffff) / 1048576.0F;
    float scale = 1.0F;
    for (int i = 0; i < (decade < 0 ? -decade : decade); ++i) scale *= 10.0F;
    real = decade < 0 ? mantissa / scale : mantissa * scale;
    if ((state & 0xf) == 0) real = -real;
    if ((state & 0xff) == 1) real = 0.0F;
  }
  return reals;
}

const std::array<float, 1024> kReals = sample_reals();

float real_at(std::size_t i) { return kReals[i % kReals.size()]; }

void write_line(swctt::Report& report, Record record, std::size_t i) {
  if (record == Record::kProductionProgress) {
    report.write(Record::kProductionProgress,
                 {real_at(i), real_at(i + 1), real_at(i + 2), real_at(i + 3), real_at(i + 4)});
  } else {
    report.write(Record::kCumulativeProgress,
                 {real_at(i), real_at(i + 1), real_at(i + 2), real_at(i + 3), real_at(i + 4),
                  real_at(i + 5), real_at(i + 6)});
  }
}

void BM_LinesToMemory(benchmark::State& state, Record record) {
  swctt::StringReportOutput output;
  swctt::Report report(output);
  std::size_t i = 0;
  for (auto _ : state) {
    write_line(report, record, i);
    i += 7;
    if ((i & 0xffff) < 7) output.clear();  // keep the buffer small and warm
  }
  benchmark::DoNotOptimize(output.text().data());
  state.SetItemsProcessed(state.iterations());
}

void BM_LinesToFile(benchmark::State& state, Record record) {
  TemporaryFileOutput output;
  swctt::Report report(output);
  std::size_t i = 0;
  for (auto _ : state) {
    write_line(report, record, i);
    i += 7;
    if ((i & 0x7ffff) < 7) output.rewind();  // a few MB at most
  }
  output.flush();
  state.SetItemsProcessed(state.iterations());
}

BENCHMARK_CAPTURE(BM_LinesToMemory, R15, Record::kProductionProgress);
BENCHMARK_CAPTURE(BM_LinesToMemory, R20, Record::kCumulativeProgress);
BENCHMARK_CAPTURE(BM_LinesToFile, R15, Record::kProductionProgress);
BENCHMARK_CAPTURE(BM_LinesToFile, R20, Record::kCumulativeProgress);

}  // namespace
