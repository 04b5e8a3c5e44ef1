#pragma once

#include <istream>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace swctt {

/// The console of the start-up dialogue and the stop message. It tracks
/// whether the current console line is open (text written without a line
/// end), so that every text starts at the beginning of a line and every line
/// ends with CR LF.
class Console {
 public:
  /// `terminal`: standard input and standard output are both the terminal.
  Console(std::istream& in, std::ostream& out, bool terminal)
      : in_(in), out_(out), terminal_(terminal) {}

  /// Writes `text` at the start of a line (ending an open line first); the
  /// text leaves the line open unless it ends with CR LF.
  void write(std::string_view text);

  /// Writes a prompt and reads the reply line (line end removed). Returns
  /// nothing when standard input has ended before any character of a line.
  /// `end_line_first`: on a terminal the prompt's line is ended before the
  /// reply is typed. The reply keeps its first `most` characters; the rest
  /// of its line is read and dropped. Throws swctt::Error when the line runs
  /// past 1 MiB without a line end (/dev/zero).
  std::optional<std::string> ask(std::string_view prompt, bool end_line_first, std::size_t most);

  /// Ends an open line with CR LF.
  void end_line();

  /// "Stop - Program terminated." at the start of a line.
  void stop_message();

 private:
  std::istream& in_;
  std::ostream& out_;
  bool terminal_;
  bool line_open_ = false;
};

/// The deck name the start-up dialogue settles on.
struct DeckName {
  std::string reply;  ///< the first prompt's reply: its first 20 characters, blank-filled
  std::optional<std::string>
      name;  ///< the name to open; none when input ended while it was asked for
};

/// Runs the dialogue: "INPUT FILE NAME : ", the reply, and when it is blank
/// the first command-line argument or else the prompt for a missing name,
/// repeated until a name comes. Throws swctt::Error when standard input ends
/// before the first reply.
DeckName ask_deck_name(Console& console, const std::optional<std::string>& first_argument);

/// `text` without leading and trailing blanks.
std::string trim_blanks(std::string_view text);

}  // namespace swctt
