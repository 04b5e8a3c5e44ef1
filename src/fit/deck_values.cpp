/*
 * Writes a data set as deck text, one line per record: four for the data set, then two for each
 * layer. A small line builder joins the values with blanks and appends the remark. Values go out
 * by position, so the order of the chained values and the names in the remark must change
 * together.
 */
#include "fit/deck_values.h"

#include "cli/number_text.h"

namespace swctt {

namespace {

// One record: its values separated by blanks, then the remark after a gap.
// The reader passes over whatever follows a record's last value.
class RecordLine {
 public:
  RecordLine& operator<<(float value) { return add(shortest_text(value)); }
  // Counts have their own overload so that they are written as integers and do not pass through
  // the real format.
  RecordLine& operator<<(std::int32_t count) { return add(std::to_string(count)); }

  void end(std::string& text, const std::string& remark) {
    text += line_;
    // A line of 12 characters is padded with 28 blanks; one of 40 or more gets only the
    // three-blank gap.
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

}  // namespace

std::string deck_text(const DeckValues& deck, const std::vector<std::string>& remarks) {
  const DataSetInputs& d = deck.data_set;
  std::string text;
  (RecordLine() << d.RW << d.QITOT << d.QPTOT << d.DT).end(text, "RW QITOT QPTOT DT");
  (RecordLine() << d.TINJ << d.TFLOW << d.TSOAK << d.TPROD).end(text, "TINJ TFLOW TSOAK TPROD");
  (RecordLine() << d.PARTK << d.CINJ).end(text, "PARTK CINJ");
  (RecordLine() << d.NPRINT << d.MORE).end(text, "NPRINT MORE");
  for (std::size_t i = 0; i < deck.layers.size(); ++i) {
    const LayerInputs& l = deck.layers[i];
    std::string remark = "LAYER H POR XLMIX SOR RATEK";
    // The remarks may be fewer than the layers; a missing or empty one adds nothing.
    if (i < remarks.size() && !remarks[i].empty()) remark += "   " + remarks[i];
    (RecordLine() << l.LAYER << l.H << l.POR << l.XLMIX << l.SOR << l.RATEK).end(text, remark);
    (RecordLine() << l.FFLOW << l.FPROD << l.LAST).end(text, "FFLOW FPROD LAST");
  }
  return text;
}

}  // namespace swctt
