// swctt: simulator of single-well chemical tracer tests. The console program
// asks for an input deck and writes the report DUNMOL.OUT.
#include <unistd.h>

#include <exception>
#include <iostream>
#include <optional>
#include <string>

#include "driver/console_program.h"
#include "state/error.h"

int main(int argc, char** argv) {
  std::optional<std::string> first_argument;
  if (argc > 1) first_argument = argv[1];
  const bool terminal = ::isatty(STDIN_FILENO) == 1 && ::isatty(STDOUT_FILENO) == 1;
  try {
    return swctt::run_console_program(first_argument, std::cin, std::cout, terminal);
  } catch (const swctt::Error& error) {
    std::cout.flush();
    std::cerr << "swctt: " << error.what() << "\r\n";
    return error.status();
  } catch (const std::exception& error) {
    std::cout.flush();
    std::cerr << "swctt: internal failure: " << error.what() << "\r\n";
    return 1;
  }
}
