#include "fit/free_values/deck_values.h"

#include "output/number_text.h"
#include "state/deck_quantities.h"

namespace swctt {

namespace {

// One record: its values separated by blanks, then the remark after a gap.
// The reader passes over whatever follows a record's last value.
class RecordLine {
 public:
  RecordLine& operator<<(float value) { return add(shortest_text(value)); }
  RecordLine& operator<<(std::int32_t count) { return add(std::to_string(count)); }

  void end(std::string& text, const std::string& remark) {
    text += line_;
    if (line_.size() < kRemarkColumn) text.append(kRemarkColumn - line_.size(), ' ');
    text += "   ";
    text += remark;
    text += '\n';
  }

 private:
  RecordLine& add(const std::string& value) {
    if (!line_.empty()) line_ += ' ';
    line_ += value;
    return *this;
  }

  static constexpr std::size_t kRemarkColumn = 40;
  std::string line_;
};

// Appends the records of `inputs`, one line each, with their quantity names
// as the remark; `first_remark` is added to the first record's.
template <class Table, class Inputs>
void append_records(std::string& text, const Table& table, const Inputs& inputs,
                    const std::string& first_remark = {}) {
  const int records = table.back().record;
  for (int record = 1; record <= records; ++record) {
    RecordLine line;
    std::string remark;
    for (const auto& quantity : table) {
      if (quantity.record != record) continue;
      visit_member(quantity.in_inputs, inputs, [&](const auto& value) { line << value; });
      if (!remark.empty()) remark += ' ';
      remark += quantity.name;
    }
    if (record == 1 && !first_remark.empty()) remark += "   " + first_remark;
    line.end(text, remark);
  }
}

}  // namespace

std::string deck_text(const DeckValues& deck, const std::vector<std::string>& remarks) {
  std::string text;
  append_records(text, kDataSetQuantities, deck.data_set);
  for (std::size_t i = 0; i < deck.layers.size(); ++i) {
    append_records(text, kLayerQuantities, deck.layers[i], i < remarks.size() ? remarks[i] : "");
  }
  return text;
}

}  // namespace swctt
