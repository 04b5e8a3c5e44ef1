#include "input/console.h"

#include "state/error.h"
#include "state/run_state.h"

namespace swctt {

namespace {

constexpr std::string_view kLineEnd = "\r\n";
// The missing-name prompt reads at most this many characters of a reply.
constexpr std::size_t kMissingNameReplyLength = 79;
// A reply line longer than this is no reply.
constexpr std::size_t kLongestReplyLine = std::size_t{1} << 20;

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

std::optional<std::string> Console::ask(std::string_view prompt, bool end_line_first,
                                        std::size_t most) {
  write(prompt);
  if (terminal_ && end_line_first) end_line();
  // The reply keeps what a name can hold (and a CR); the rest of its line
  // is read and dropped, up to a bound, so that no input (/dev/zero) makes
  // the reply grow or the reading go on for ever.
  std::string line;
  std::size_t length = 0;
  std::streambuf& in = *in_.rdbuf();
  for (;;) {
    const auto c = in.sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in_.setstate(std::ios::eofbit);
      if (length == 0) return std::nullopt;
      break;
    }
    if (c == '\n') break;
    if (++length > kLongestReplyLine) {
      throw Error("console: the reply is no line: more than " +
                  std::to_string(kLongestReplyLine >> 20) + " MiB without a line end");
    }
    if (line.size() <= most) line.push_back(static_cast<char>(c));
  }
  if (line.ends_with('\r')) line.pop_back();  // a CR LF line end is not part of the reply
  if (line.size() > most) line.resize(most);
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
  const std::optional<std::string> reply = console.ask("INPUT FILE NAME : ", true, kFileNameLength);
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
        console.ask("File name missing or blank - please enter file name\r\nUNIT 1? ", false,
                    kMissingNameReplyLength);
    if (!answer) return result;  // no name: the deck cannot be opened
    name = trim_blanks(*answer);
    if (!name.empty()) {
      result.name = name;
      return result;
    }
  }
}

}  // namespace swctt
