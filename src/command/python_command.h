#pragma once

#include <string>
#include <vector>

namespace swctt {

/// Where a command written in Python is found: the interpreter the package
/// swctt is built for, and the package's folder under an install prefix.
struct PythonPlace {
  std::string interpreter;   ///< "/usr/bin/python3"
  std::string install_site;  ///< "lib/python3.11/site-packages", relative to the prefix
};

/// The folder that holds the package swctt beside the running program: its
/// build tree's python/ (the program in build/, the package in
/// build/python/swctt) or the install prefix's site folder (the program in
/// PREFIX/bin); empty when neither holds it (the interpreter then looks
/// where it always does).
std::string package_folder_beside(const std::string& program, const PythonPlace& place);

/// package_folder_beside() of the running program (/proc/self/exe).
std::string package_folder_of_this_program(const PythonPlace& place);

/// Runs `python3 -m swctt COMMAND ARGS...` in this process's place, with
/// the package's folder beside the program first on PYTHONPATH. Returns
/// only when it cannot: throws swctt::Error (status 1) with the reason.
[[noreturn]] void hand_over_to_python(const std::vector<std::string>& command_and_args,
                                      const PythonPlace& place);

}  // namespace swctt
