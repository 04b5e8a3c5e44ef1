// Reading a laboratory's export: 100,000 samples with a title row,
// semicolons and decimal commas, date-times, values below the detection
// limit and text columns. Goal: 2 million samples (the 256 MiB a file may
// hold is some 9 million) read in under 2 s on one core, memory about 120
// bytes a sample beside the text (counter bytes_per_sample, from the
// points' and the rows' sizes).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

#include "fit/data/delimited_text.h"
#include "fit/data/measured_data.h"

namespace swctt {
namespace {

std::string laboratory_export(int samples) {
  std::string text =
      "Well 7-12 SWCTT, tracer analyses\nSample ID;Date/Time;EtOAc (mg/L);EtOH (mg/L);"
      "MeOH (mg/L);Remarks\n";
  char row[160];
  for (int i = 0; i < samples; ++i) {
    const int minutes = 7 * 60 + 3 * i;  // a sample every 3 minutes from 07:00
    const int day = 1 + minutes / 1440 % 28, month = 1 + minutes / (1440 * 28) % 12;
    const int year = 2024 + minutes / (1440 * 28 * 12);
    std::snprintf(row, sizeof row, "W-%06d;%02d.%02d.%04d %02d:%02d;%d,%03d;%s;%d,5;ok\n", i, day,
                  month, year, minutes / 60 % 24, minutes % 60, i % 50, i % 1000,
                  i % 17 == 0 ? "<0,2" : "2,25", i % 30);
    text += row;
  }
  return text;
}

void BM_LaboratoryExport(benchmark::State& state) {
  const std::string text = laboratory_export(static_cast<int>(state.range(0)));
  DataReadOptions options;
  options.header_row = 2;
  options.production_start = "2024-01-01 07:00";
  std::size_t points = 0;
  for (auto _ : state) {
    const MeasuredData data = read_measured_text(text, "lab.csv", options);
    points = data.points.size();
    benchmark::DoNotOptimize(data.points.data());
  }
  state.counters["samples"] = static_cast<double>(points);
  state.counters["bytes_per_sample"] =
      static_cast<double>(sizeof(MeasuredPoint) + sizeof(DelimitedLine) + sizeof(double));
  state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_LaboratoryExport)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace swctt
