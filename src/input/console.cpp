#include "input/console.h"

#include "state/error.h"
#include "state/run_state.h"

namespace swctt {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// The missing-name prompt reads at most this many characters of a reply.
constexpr std::size_t kMissingNameReplyLength = 79;

bool ends_line(std::string_view text) { return text.ends_with(kLineEnd); }

}  // namespace

void Console::end_line() {
  if (line_open_) out_ << kLineEnd;
  line_open_ = false;
  out_.flush();
}

void Console::write(std::string_view text) {
  if (line_open_) {
    out_ << kLineEnd;
    line_open_ = false;
  }
  out_ << text;
  if (!text.empty()) line_open_ = !ends_line(text);
  out_.flush();
}

std::optional<std::string> Console::ask(std::string_view prompt, bool end_line_first) {
  write(prompt);
  if (terminal_ && end_line_first) end_line();
  std::string line;
  if (!std::getline(in_, line) && line.empty()) return std::nullopt;
  if (line.ends_with('\r')) line.pop_back();  // a CR LF line end is not part of the reply
  // On a terminal the user's Enter has ended the line; redirected input
  // leaves it open until the next text.
  if (terminal_) line_open_ = false;
  return line;
}

void Console::stop_message() { write("Stop - Program terminated.\r\n"); }

std::string trim_blanks(std::string_view text) {
  const auto first = text.find_first_not_of(' ');
  if (first == std::string_view::npos) return {};
  const auto last = text.find_last_not_of(' ');
  return std::string(text.substr(first, last - first + 1));
}

DeckName ask_deck_name(Console& console, const std::optional<std::string>& first_argument) {
  const std::optional<std::string> reply = console.ask("INPUT FILE NAME : ", true);
  if (!reply) throw Error("console: standard input ended before the deck name was given");

  DeckName result;
  result.reply = reply->substr(0, kFileNameLength);
  result.reply.resize(kFileNameLength, ' ');
  std::string name = trim_blanks(result.reply);
  if (!name.empty()) {
    result.name = name;
    return result;
  }
  if (first_argument) {
    result.name = trim_blanks(*first_argument);
    return result;
  }
  for (;;) {
    const std::optional<std::string> answer =
        console.ask("File name missing or blank - please enter file name\r\nUNIT 1? ", false);
    if (!answer) return result;  // no name: the deck cannot be opened
    name = trim_blanks(std::string_view(*answer).substr(0, kMissingNameReplyLength));
    if (!name.empty()) {
      result.name = name;
      return result;
    }
  }
}

}  // namespace swctt
