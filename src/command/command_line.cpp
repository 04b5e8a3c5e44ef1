/*
 * Runs a CLI11 parse and turns its outcome into an exit status, or into nothing when the command
 * can go on. Parser failures end in usage_error, which other callers can use for causes they find
 * themselves, so both read alike. The two validators return a message to reject a value and an
 * empty text to accept it.
 */
#include "command/command_line.h"

namespace swctt {

const CLI::Validator& not_an_option() {
  static const CLI::Validator kNotAnOption(
      [](std::string& value) {
        // Only a double dash is refused, so a value such as -5 passes this check.
        return value.starts_with("--") ? "the value is missing (" + value + " is an option)"
                                       : std::string();
      },
      "", "not an option");
  return kNotAnOption;
}

const CLI::Validator& not_empty() {
  static const CLI::Validator kNotEmpty(
      [](std::string& value) { return value.empty() ? std::string("the value is empty") : ""; }, "",
      "not empty");
  return kNotEmpty;
}

std::optional<int> parse_command_line(CLI::App& app, const std::vector<std::string>& args,
                                      const std::string& program, const std::string& usage,
                                      std::ostream& out, std::ostream& err) {
  // CLI11 takes the arguments last first.
  std::vector<std::string> reversed(args.rbegin(), args.rend());
  // The help and version exceptions derive from CLI::ParseError, so their handlers must come
  // before the general one; otherwise --help would end with status 2.
  try {
    app.parse(reversed);
  } catch (const CLI::CallForHelp&) {
    out << app.help();
    return 0;
  } catch (const CLI::CallForAllHelp&) {
    out << app.help("", CLI::AppFormatMode::All);
    return 0;
  } catch (const CLI::CallForVersion& version) {
    out << version.what() << '\n';
    return 0;
  } catch (const CLI::ParseError& error) {
    return usage_error(err, program, usage, error.what());
  }
  return std::nullopt;
}

int usage_error(std::ostream& err, const std::string& program, const std::string& usage,
                const std::string& cause) {
  err << program << ": " << cause << '\n'
      << usage << '\n'
      << "Run '" << program << " --help' for more information.\n";
  return 2;
}

}  // namespace swctt
