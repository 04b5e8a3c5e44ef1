/*
 * Starts child programs for tests and collects their output and exit status, and provides the
 * temporary files they work on. The two run functions block: each forks, feeds input, drains
 * output until it closes, then reaps the child. BackgroundProgram returns at once and leaves its
 * child running; its polling methods watch that child without reaping it, so wait() or the
 * destructor can still collect the status. In every child, setup failures end in _exit, so the
 * forked copy of the test process never runs on into the tests.
 */
#include "support/run_program.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <pty.h>
#include <pwd.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <stdexcept>

namespace swctt::test {

namespace {

// The returned pointers point into `storage`, which must outlive them and stay unmodified until
// execv has run.
std::vector<char*> argv_of(const std::string& program, const std::vector<std::string>& args,
                           std::vector<std::string>& storage) {
  storage.clear();
  storage.push_back(program);
  storage.insert(storage.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // Taken only once `storage` is full, because a later insertion could reallocate it and leave
  // these pointers dangling.
  for (auto& a : storage) argv.push_back(a.data());
  argv.push_back(nullptr);
  return argv;
}

int wait_status(pid_t pid) {
  int status = 0;
  // waitpid can fail when a signal interrupts it, so it is retried.
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// Feeds `input` to `in_fd` and drains `out_fds` until they close.
void pump(int in_fd, const std::string& input, std::vector<std::pair<int, std::string*>> outs) {
  std::size_t written = 0;
  // With nothing to send, closing at once lets the child see end of file on its standard input.
  if (input.empty() && in_fd >= 0) {
    ::close(in_fd);
    in_fd = -1;
  }
  while (!outs.empty() || in_fd >= 0) {
    std::vector<pollfd> fds;
    // The outputs go in first, so fds[i] belongs to outs[i], and in_fd, when open, is the last
    // entry.
    for (auto& [fd, _] : outs) fds.push_back({fd, POLLIN, 0});
    if (in_fd >= 0) fds.push_back({in_fd, POLLOUT, 0});
    // Gives up after 30 seconds in which no descriptor became ready.
    if (::poll(fds.data(), fds.size(), 30000) <= 0) break;
    for (std::size_t i = 0; i < outs.size(); ++i) {
      if (fds[i].revents == 0) continue;
      char buffer[4096];
      const ssize_t got = ::read(outs[i].first, buffer, sizeof buffer);
      if (got > 0) {
        outs[i].second->append(buffer, static_cast<std::size_t>(got));
      } else {
        ::close(outs[i].first);
        // Only marked here and erased after the loop, since erasing now would shift outs against
        // fds.
        outs[i].first = -1;
      }
    }
    std::erase_if(outs, [](const auto& o) { return o.first < 0; });
    // POLLERR is reported when the child has closed its reading end; the write then fails and
    // in_fd is closed below instead of being polled forever.
    if (in_fd >= 0 && (fds.back().revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
      // A pipe may take only part of the input, so `written` keeps the position for the next
      // round.
      const ssize_t put = ::write(in_fd, input.data() + written, input.size() - written);
      if (put > 0) written += static_cast<std::size_t>(put);
      if (put <= 0 || written == input.size()) {
        ::close(in_fd);
        in_fd = -1;
      }
    }
  }
}

}  // namespace

ProgramResult run_with_pipes(const std::string& program, const std::vector<std::string>& args,
                             const std::string& input, const std::filesystem::path& directory,
                             const std::optional<UserIds>& as) {
  int in_pipe[2], out_pipe[2], err_pipe[2];
  if (::pipe(in_pipe) || ::pipe(out_pipe) || ::pipe(err_pipe)) throw std::runtime_error("pipe");
  std::vector<std::string> storage;
  auto argv = argv_of(program, args, storage);
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::dup2(in_pipe[0], 0);
    ::dup2(out_pipe[1], 1);
    ::dup2(err_pipe[1], 2);
    // The child must not keep in_pipe[1]: while it held that writing end, its own standard input
    // would never reach end of file.
    for (int fd : {in_pipe[0], in_pipe[1], out_pipe[0], out_pipe[1], err_pipe[0], err_pipe[1]}) {
      ::close(fd);
    }
    // Groups go first and the user id last, because after setuid the process no longer has the
    // right to change its groups.
    if (as && (::setgroups(0, nullptr) != 0 || ::setgid(as->gid) != 0 || ::setuid(as->uid) != 0)) {
      ::_exit(kCannotRunAs);
    }
    if (::chdir(directory.c_str()) != 0) ::_exit(as ? kCannotRunAs : 127);
    ::execv(program.c_str(), argv.data());
    ::_exit(as ? kCannotRunAs : 127);
  }
  ::close(in_pipe[0]);
  ::close(out_pipe[1]);
  ::close(err_pipe[1]);
  ::signal(SIGPIPE, SIG_IGN);
  ProgramResult result;
  // Both outputs reach end of file only because the parent closed its own copies of the writing
  // ends above.
  pump(in_pipe[1], input, {{out_pipe[0], &result.out}, {err_pipe[0], &result.err}});
  result.status = wait_status(pid);
  return result;
}

ProgramResult run_on_terminal(const std::string& program, const std::vector<std::string>& args,
                              const std::string& input, const std::filesystem::path& directory) {
  termios raw{};
  ::cfmakeraw(&raw);
  std::vector<std::string> storage;
  auto argv = argv_of(program, args, storage);
  int master = -1;
  // Passing the raw settings here puts them in force before the program starts, so no early input
  // is echoed or translated.
  const pid_t pid = ::forkpty(&master, nullptr, &raw, nullptr);
  if (pid < 0) throw std::runtime_error("forkpty");
  if (pid == 0) {
    if (::chdir(directory.c_str()) != 0) ::_exit(127);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
  ProgramResult result;
  if (!input.empty()) {
    const ssize_t put = ::write(master, input.data(), input.size());
    (void)put;
  }
  // Reading the master fails with EIO once the program has exited.
  for (;;) {
    pollfd fd{master, POLLIN, 0};
    if (::poll(&fd, 1, 30000) <= 0) break;
    char buffer[4096];
    const ssize_t got = ::read(master, buffer, sizeof buffer);
    if (got <= 0) break;
    result.out.append(buffer, static_cast<std::size_t>(got));
  }
  ::close(master);
  result.status = wait_status(pid);
  return result;
}

BackgroundProgram::BackgroundProgram(const std::string& program,
                                     const std::vector<std::string>& args,
                                     const std::filesystem::path& directory)
    : directory_(directory) {
  std::vector<std::string> storage;
  auto argv = argv_of(program, args, storage);
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error("fork");
  if (pid_ == 0) {
    if (::chdir(directory.c_str()) != 0) ::_exit(127);
    const int in = ::open("/dev/null", O_RDONLY);
    // The relative name lands in the program's directory because chdir came first.
    const int out = ::open("stdout", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    const int err = ::open("stderr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || err < 0) ::_exit(127);
    ::dup2(in, 0);
    ::dup2(out, 1);
    ::dup2(err, 2);
    // Signals the test sends take their default course, even where the
    // tests themselves were started with them ignored.
    ::signal(SIGINT, SIG_DFL);
    ::signal(SIGTERM, SIG_DFL);
    ::execv(program.c_str(), argv.data());
    ::_exit(127);
  }
}

BackgroundProgram::~BackgroundProgram() {
  // Once reaped, the pid may belong to another process, so it must not be killed.
  if (reaped_) return;
  ::kill(pid_, SIGKILL);
  wait();
}

void BackgroundProgram::signal(int signal) const { ::kill(pid_, signal); }

bool BackgroundProgram::wait_until_blocked(const std::vector<std::string>& places) const {
  // 6000 rounds of 10 ms make the one-minute limit.
  for (int i = 0; i < 6000; ++i) {
    const std::string wchan = read_file("/proc/" + std::to_string(pid_) + "/wchan");
    for (const std::string& place : places) {
      if (wchan == place) return true;
    }
    siginfo_t info{};
    // WNOWAIT leaves an ended child for wait() to collect. While it still runs, WNOHANG returns 0
    // with si_pid left at 0, hence the comparison with pid_.
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid_) {
      return false;
    }
    ::usleep(10000);
  }
  return false;
}

bool BackgroundProgram::wait_for_file(const std::string& name, std::size_t bytes) const {
  for (int i = 0; i < 6000; ++i) {
    std::error_code ec;
    // The error_code form keeps a file that does not exist yet from throwing. Size is checked
    // before the program's end, so a file already long enough counts even if the program has
    // finished.
    const auto size = std::filesystem::file_size(directory_ / name, ec);
    if (!ec && size >= bytes) return true;
    // Ended (left unreaped for wait()) before the file grew.
    siginfo_t info{};
    if (::waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
        info.si_pid == pid_) {
      return false;
    }
    ::usleep(10000);
  }
  return false;
}

// Call it once, as afterwards pid_ no longer names a child; reaped_ tells the destructor so.
int BackgroundProgram::wait() {
  int status = 0;
  while (::waitpid(pid_, &status, 0) < 0) {
  }
  reaped_ = true;
  // For example, SIGKILL is signal 9 and gives 137.
  if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::optional<UserIds> unprivileged_user() {
  if (::geteuid() != 0) return std::nullopt;
  const passwd* nobody = ::getpwnam("nobody");
  if (nobody == nullptr) throw std::runtime_error("no user 'nobody' to run as");
  return UserIds{nobody->pw_uid, nobody->pw_gid};
}

void give_to(const std::filesystem::path& path, const UserIds& user) {
  // lchown changes a symbolic link itself, not the file it points to.
  if (::lchown(path.c_str(), user.uid, user.gid) != 0) throw std::runtime_error("lchown");
  if (!std::filesystem::is_directory(path)) return;
  for (const auto& entry : std::filesystem::recursive_directory_iterator(path)) {
    if (::lchown(entry.path().c_str(), user.uid, user.gid) != 0) throw std::runtime_error("lchown");
  }
}

TempDir::TempDir() {
  // mkdtemp overwrites the six X characters in place, so the pattern has to be a writable string.
  std::string pattern = (std::filesystem::temp_directory_path() / "swctt-test-XXXXXX").string();
  if (::mkdtemp(pattern.data()) == nullptr) throw std::runtime_error("mkdtemp");
  path_ = pattern;
}

TempDir::~TempDir() {
  std::error_code ignored;
  // Restores the owner's rights on the top directory, which a test may have taken away, so it can
  // be emptied. Errors are ignored because a destructor must not throw.
  std::filesystem::permissions(path_, std::filesystem::perms::owner_all,
                               std::filesystem::perm_options::add, ignored);
  std::filesystem::remove_all(path_, ignored);
}

std::filesystem::path TempDir::write(const std::string& name, const std::string& contents) const {
  const auto file = path_ / name;
  // The temporary stream is flushed and closed at the end of this statement, so the file is
  // complete on return.
  std::ofstream(file, std::ios::binary) << contents;
  return file;
}

std::string read_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  // Reads to the end without asking for the size, which suits /proc files, whose reported size is
  // 0.
  text << in.rdbuf();
  return text.str();
}

std::string TempDir::read(const std::string& name) const { return read_file(path_ / name); }

bool TempDir::exists(const std::string& name) const {
  // The link itself is examined, so a dangling symbolic link counts as existing.
  return std::filesystem::exists(std::filesystem::symlink_status(path_ / name));
}

std::string swctt_binary() { return SWCTT_BINARY; }

std::filesystem::path source_file(const std::string& relative) {
  return std::filesystem::path(SWCTT_SOURCE_DIR) / relative;
}

}  // namespace swctt::test
