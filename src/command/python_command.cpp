/*
 * Replaces the running process with a Python interpreter that runs the package's command.
 * hand_over_to_python looks for the package's folder from the program's own path, puts it into a
 * copy of the environment and calls execve, which returns only on failure; that failure becomes an
 * Error.
 */
#include "command/python_command.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "state/error.h"

namespace swctt {

namespace fs = std::filesystem;

std::string package_folder_beside(const std::string& program, const PythonPlace& place) {
  const fs::path folder = fs::path(program).parent_path();
  // The order decides which package wins: for /usr/bin/swctt, /usr/bin/python is tried first, then
  // the install site under /usr/bin/.. if one is set.
  std::vector<fs::path> candidates{folder / "python"};
  if (!place.install_site.empty()) candidates.push_back(folder / ".." / place.install_site);
  for (const fs::path& candidate : candidates) {
    // With an error code, a candidate that cannot be examined does not throw; the next one is
    // tried.
    std::error_code error;
    if (fs::is_regular_file(candidate / "swctt" / "__init__.py", error)) {
      return fs::weakly_canonical(candidate, error).string();
    }
  }
  return "";
}

std::string package_folder_of_this_program(const PythonPlace& place) {
  std::error_code error;
  const fs::path program = fs::read_symlink("/proc/self/exe", error);
  return error ? "" : package_folder_beside(program.string(), place);
}

void hand_over_to_python(const std::vector<std::string>& command_and_args,
                         const PythonPlace& place) {
  // The environment as it is, with the package's folder first on PYTHONPATH.
  std::vector<std::string> environment;
  std::string python_path;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    const std::string item = *entry;
    if (item.starts_with("PYTHONPATH=")) {
      python_path = item.substr(std::strlen("PYTHONPATH="));
    } else {
      environment.push_back(item);
    }
  }
  const std::string folder = package_folder_of_this_program(place);
  // With the folder /a and an earlier value /b:/c the result is /a:/b:/c. If both are empty, no
  // PYTHONPATH entry is added.
  if (!folder.empty()) python_path = python_path.empty() ? folder : folder + ":" + python_path;
  if (!python_path.empty()) environment.push_back("PYTHONPATH=" + python_path);

  std::vector<std::string> words{place.interpreter, "-m", "swctt"};
  words.insert(words.end(), command_and_args.begin(), command_and_args.end());
  // The pointers lead into the strings themselves, so words and environment must stay alive and
  // unchanged until execve. The null pointer marks the end of each list.
  auto pointers = [](std::vector<std::string>& texts) {
    std::vector<char*> list;
    for (std::string& text : texts) list.push_back(text.data());
    list.push_back(nullptr);
    return list;
  };
  std::vector<char*> argv = pointers(words);
  std::vector<char*> envp = pointers(environment);
  ::execve(place.interpreter.c_str(), argv.data(), envp.data());
  // Saved first, because building the message could change errno.
  const int reason = errno;
  throw Error("swctt " + command_and_args.front() + " needs Python: '" + place.interpreter +
              "' cannot be run: " + std::strerror(reason));
}

}  // namespace swctt
