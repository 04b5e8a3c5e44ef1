#include "input/deck_reader.h"

#include <array>
#include <cstddef>
#include <string>
#include <utility>

#include "input/value_parse.h"
#include "state/deck_quantities.h"
#include "state/error.h"
#include "state/shown_text.h"

namespace swctt {
namespace {

/// A value is collected in a buffer of this many characters; a value of
/// 260 characters or more is refused as too long.
constexpr std::size_t kValueBuffer = 260;

/// Longest piece of a value quoted in a message.
constexpr std::size_t kShownLength = 60;

constexpr int kEnd = -1;

bool ends_value(int c) {
  return c == kEnd || c == ' ' || c == '\t' || c == ',' || c == '/' || c == '\n';
}

/// The text of a value as a message shows it: bytes outside printable ASCII
/// as \xNN, cut after kShownLength characters.
std::string shown(std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  for (std::size_t i = 0; i < text.size() && i < kShownLength; ++i) {
    const auto byte = static_cast<unsigned char>(text[i]);
    if (byte < 0x20 || byte >= 0x7F) {
      out += "\\x";
      out += kHex[byte >> 4];
      out += kHex[byte & 0xF];
    } else {
      out += static_cast<char>(byte);
    }
  }
  if (text.size() > kShownLength) out += "...";
  return out;
}

bool quoted_or_parenthesised(std::string_view text) {
  return !text.empty() && (text[0] == '\'' || text[0] == '"' || text[0] == '(');
}

/// Name of slot `k` in messages: its quantity name, or "value k+1".
std::string slot_name(std::span<const std::string_view> names, std::size_t k) {
  if (k < names.size()) return std::string(names[k]);
  return "value " + std::to_string(k + 1);
}

}  // namespace

DeckReader::DeckReader(std::istream& in, std::string deck_name)
    : in_(in), name_(std::move(deck_name)) {}

int DeckReader::peek() {
  if (pending_ != kNothing) return pending_;
  std::streambuf* buf = in_.rdbuf();
  if (buf == nullptr) return pending_ = kEnd;
  using Traits = std::streambuf::traits_type;
  const Traits::int_type c = buf->sbumpc();
  if (Traits::eq_int_type(c, Traits::eof())) return pending_ = kEnd;
  pending_ = static_cast<unsigned char>(Traits::to_char_type(c));
  if (pending_ == '\r') {
    // CR LF is one line end; so is a CR at the very end of the deck. A CR
    // anywhere else is an ordinary character.
    const Traits::int_type next = buf->sgetc();
    if (Traits::eq_int_type(next, Traits::eof())) {
      pending_ = '\n';
    } else if (Traits::to_char_type(next) == '\n') {
      buf->sbumpc();
      pending_ = '\n';
    }
  }
  return pending_;
}

void DeckReader::take() {
  if (pending_ == kEnd) return;
  last_was_line_end_ = pending_ == '\n';
  if (last_was_line_end_) ++line_;
  pending_ = kNothing;
}

void DeckReader::skip_rest_of_line() {
  for (int c = peek(); c != kEnd; c = peek()) {
    take();
    if (c == '\n') return;
  }
}

void DeckReader::fail(std::int64_t line, const std::string& what) const {
  throw Error("deck " + shown_name(name_) + " line " + std::to_string(line) + ": " + what, 1);
}

void DeckReader::store(std::string_view value, const DeckSlot& slot, std::string_view name,
                       std::int64_t line) const {
  const bool is_count = std::holds_alternative<std::int32_t*>(slot);
  const std::string type = is_count ? "count" : "real";
  const std::string text = shown(value);
  const std::string quantity(name);
  if (quoted_or_parenthesised(value)) {
    fail(line, "a value in quotes or parentheses where a " + type + " is expected for " + quantity +
                   ": " + text);
  }
  const ValueStatus status = is_count ? parse_count(value, *std::get<std::int32_t*>(slot))
                                      : parse_real(value, *std::get<float*>(slot));
  switch (status) {
    case ValueStatus::ok:
      return;
    case ValueStatus::invalid:
      fail(line, "'" + text + "' is not a valid " + type + " for " + quantity +
                     (is_count ? " (expected an optional sign and decimal digits, or b#digits)"
                               : " (expected an optional sign, digits with at most one decimal "
                                 "point and an optional exponent)"));
    case ValueStatus::out_of_range:
      fail(line, type + " '" + text + "' for " + quantity + " is out of range" +
                     (is_count ? " (magnitude 2^31 or more)"
                               : " (magnitude above the largest single-precision value)"));
    case ValueStatus::bad_base:
      fail(line, "count '" + text + "' for " + quantity + " has a base outside 2..36");
    case ValueStatus::two_hashes:
      fail(line, "count '" + text + "' for " + quantity + " has two # signs");
  }
  fail(line, "'" + text + "' cannot be read for " + quantity);
}

void DeckReader::read_fields(std::span<const DeckSlot> slots,
                             std::span<const std::string_view> names) {
  std::size_t next = 0;            // slot the next value goes into
  bool value_since_comma = false;  // a value stands since the last comma
  std::array<char, kValueBuffer> buffer{};
  while (next < slots.size()) {
    const int c = peek();
    if (c == kEnd) {
      std::string missing;
      for (std::size_t k = next; k < slots.size(); ++k)
        missing += (k == next ? "" : ", ") + slot_name(names, k);
      fail(last_line(),
           "the deck ends before the record has all its values (" + missing + " missing)");
    }
    if (c == ' ' || c == '\t' || c == '\n') {
      take();
      continue;
    }
    if (c == ',') {
      take();
      if (!value_since_comma) ++next;  // a null value: the quantity keeps its value
      value_since_comma = false;
      continue;
    }
    if (c == '/') break;  // the record ends here; unread quantities keep their values

    // A value: everything up to the next separator.
    const std::int64_t line = line_;
    std::size_t length = 0;
    for (int v = peek(); !ends_value(v); v = peek()) {
      if (length + 1 == buffer.size()) {
        fail(line, "value '" + shown(std::string_view(buffer.data(), length)) + "' for " +
                       slot_name(names, next) + " is too long (260 characters or more)");
      }
      buffer[length++] = static_cast<char>(v);
      take();
    }
    const std::string_view text(buffer.data(), length);
    value_since_comma = true;

    const RepeatSplit split = split_repeat(text);
    if (split.kind == RepeatSplit::Kind::zero) {
      fail(line, "repeat count of 0 in '" + shown(text) + "' for " + slot_name(names, next));
    }
    if (split.kind == RepeatSplit::Kind::two_repeats) {
      fail(line,
           "two repeat counts in one value '" + shown(text) + "' for " + slot_name(names, next));
    }
    if (split.kind != RepeatSplit::Kind::repeat) {
      store(text, slots[next], slot_name(names, next), line);
      ++next;
      continue;
    }
    // r*v or r*: r values, cut off at the end of the record.
    for (std::uint64_t r = 0; r < split.count && next < slots.size(); ++r, ++next) {
      if (!split.value.empty()) store(split.value, slots[next], slot_name(names, next), line);
    }
  }
  skip_rest_of_line();
}

void DeckReader::read_record(std::span<const DeckSlot> slots) { read_fields(slots, {}); }

namespace {

/// Most values in one record of the deck.
constexpr std::size_t kMostPerRecord = 6;

}  // namespace

template <class Table>
void DeckReader::read_records(RunState& s, const Table& table) {
  const int records = table.back().record;
  for (int record = 1; record <= records; ++record) {
    std::array<DeckSlot, kMostPerRecord> slots{};
    std::array<std::string_view, kMostPerRecord> names{};
    std::size_t count = 0;
    for (const auto& quantity : table) {
      if (quantity.record != record) continue;
      slots[count] =
          std::visit([&](auto member) { return DeckSlot(&(s.*member)); }, quantity.in_state);
      names[count] = quantity.name;
      ++count;
    }
    read_fields(std::span(slots.data(), count), std::span(names.data(), count));
  }
}

void DeckReader::read_data_set(RunState& s) { read_records(s, kDataSetQuantities); }

void DeckReader::read_layer(RunState& s) { read_records(s, kLayerQuantities); }

}  // namespace swctt
