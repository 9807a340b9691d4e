/*
 * Test helpers for starting, feeding and stopping external programs. FindProgram searches PATH for
 * an executable. Child runs a program with its output sent to a file and caches its exit status.
 * PipedProgram wires the program's stdin and stdout to pipes, and each read or wait is bounded by
 * its hang time. RunCapture collects a program's stdout before a deadline, and XvfbServer starts a
 * virtual X server and exports DISPLAY. Every timed wait goes through WaitFor, and a signal death
 * is reported as 128 plus the signal number.
 */
#include "tests/support/Processes.h"

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <functional>
#include <poll.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

// Declared so that posix_spawn can hand the current environment to the child.
extern char** environ;

namespace zelkor9::test {

std::string FindProgram(const std::string& name) {
    const char* path = std::getenv("PATH");
    // Falls back to "/usr/bin:/bin" when PATH is unset.
    const std::string dirs = path != nullptr ? path : "/usr/bin:/bin";
    size_t start = 0;
    // With "/usr/bin:/bin" the first pass takes 0..8 and tries "/usr/bin/name", and the second
    // takes 9..13 and tries "/bin/name". Start then becomes 14, which is past size 13, so the loop
    // ends. Using <= also tries a trailing empty entry, which gives "/name".
    while (start <= dirs.size()) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        const std::string candidate = dirs.substr(start, end - start) + "/" + name;
        if (::access(candidate.c_str(), X_OK) == 0) {
            return candidate;
        }
        start = end + 1;
    }
    // An empty result means not found, and callers test empty().
    return {};
}

// execv does no PATH search, so args[0] must be a path. A Child that is already running refuses a
// second Start.
bool Child::Start(const std::vector<std::string>& args, const std::filesystem::path& outputFile) {
    if (args.empty() || pid_ > 0) {
        return false;
    }
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    // An empty output path throws the program's output away.
    const std::string output = outputFile.empty() ? "/dev/null" : outputFile.string();
    const pid_t pid = ::fork();
    if (pid < 0) {
        return false;
    }
    // The child asks for SIGTERM when the test process dies, then appends stdout and stderr to the
    // file. If open fails, it keeps the streams it inherited. Exit code 127 means exec failed.
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        const int fd = ::open(output.c_str(), O_WRONLY | O_CREAT | O_APPEND, 0600);
        if (fd >= 0) {
            ::dup2(fd, STDOUT_FILENO);
            ::dup2(fd, STDERR_FILENO);
        }
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    pid_ = pid;
    // Clears the previous run's status, so Running polls the new process.
    status_.reset();
    return true;
}

Child::~Child() {
    Stop();
}

// Reaps the process with WNOHANG at most once, because a cached status short-circuits later calls.
// For example, a child killed by SIGTERM (15) is recorded as 143.
bool Child::Running() {
    if (pid_ <= 0 || status_) {
        return false;
    }
    int status = 0;
    if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }
    return true;
}

// Returns nullopt if the child is still running at the timeout.
std::optional<int> Child::Wait(std::chrono::milliseconds timeout) {
    WaitFor([&] { return !Running(); }, timeout);
    return status_;
}

// Sends SIGTERM and allows up to 5 s, then sends SIGKILL and allows another 5 s. Resetting pid_
// permits a later Start, while the last status stays readable.
void Child::Stop() {
    if (pid_ <= 0) {
        return;
    }
    if (Running()) {
        ::kill(pid_, SIGTERM);
        if (!Wait(std::chrono::seconds(5))) {
            ::kill(pid_, SIGKILL);
            Wait(std::chrono::seconds(5));
        }
    }
    pid_ = -1;
}

PipedProgram::PipedProgram(std::vector<std::string> args, std::chrono::milliseconds hang)
    : args_(std::move(args)), hang_(hang) {
    std::vector<char*> argv;
    for (auto& arg : args_) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);
    int in[2];
    int out[2];
    // A size below 2 means args was empty. O_CLOEXEC keeps stray pipe ends out of the exec'd
    // program, and dup2 clears that flag on the new stdin and stdout.
    if (argv.size() < 2 || ::pipe2(in, O_CLOEXEC) != 0) {
        return;
    }
    if (::pipe2(out, O_CLOEXEC) != 0) {
        ::close(in[0]);
        ::close(in[1]);
        return;
    }
    pid_ = ::fork();
    if (pid_ == 0) {
        // Only async-signal-safe calls between fork and exec.
        ::dup2(in[0], STDIN_FILENO);
        ::dup2(out[1], STDOUT_FILENO);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    // The parent keeps only the write end of the program's stdin and the read end of its stdout.
    input_ = in[1];
    output_ = out[0];
}

// Closing input first lets the program see EOF. A process that Wait never saw exit is killed and
// reaped.
PipedProgram::~PipedProgram() {
    CloseInput();
    if (output_ >= 0) {
        ::close(output_);
    }
    if (pid_ > 0 && !exited_) {
        ::kill(pid_, SIGKILL);
        ::waitpid(pid_, nullptr, 0);
    }
}

// Succeeds only when a single write call takes the whole text.
bool PipedProgram::Send(const std::string& text) {
    return input_ >= 0 &&
           ::write(input_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
}

void PipedProgram::CloseInput() {
    if (input_ >= 0) {
        ::close(input_);
        input_ = -1;
    }
}

// Appends to the output member until text appears, EOF or a read error occurs, or hang_ elapses.
// An empty text reads until EOF or timeout. The 50 ms poll lets the deadline be checked, and the
// returned string holds everything read so far.
const std::string& PipedProgram::ReadUntil(const std::string& text) {
    const auto end = std::chrono::steady_clock::now() + hang_;
    while (output_ >= 0 && (text.empty() || output.find(text) == std::string::npos) &&
           std::chrono::steady_clock::now() < end) {
        pollfd fd{output_, POLLIN, 0};
        if (::poll(&fd, 1, 50) > 0) {
            char buffer[4096];
            const ssize_t got = ::read(output_, buffer, sizeof(buffer));
            if (got <= 0) {
                break;
            }
            output.append(buffer, static_cast<size_t>(got));
        }
    }
    return output;
}

// Returns -1 if the program never started or is still running after hang_. Setting exited_ stops
// the destructor and Signal from touching the pid.
int PipedProgram::Wait() {
    if (pid_ <= 0) {
        return -1;
    }
    int status = 0;
    const bool ended = WaitFor([&] { return ::waitpid(pid_, &status, WNOHANG) == pid_; }, hang_);
    if (!ended) {
        return -1;
    }
    exited_ = true;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

void PipedProgram::Signal(int signal) {
    if (pid_ > 0 && !exited_) {
        ::kill(pid_, signal);
    }
}

// Stderr goes to /dev/null. Spawn failure, timeout, a nonzero exit or a signal death all give
// nullopt.
std::optional<std::string> RunCapture(const std::vector<std::string>& args,
                                      std::chrono::milliseconds timeout) {
    int fds[2];
    if (args.empty() || ::pipe2(fds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    std::vector<char*> argv;
    for (const std::string& arg : args) {
        argv.push_back(const_cast<char*>(arg.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (error != 0) {
        ::close(fds[0]);
        return std::nullopt;
    }
    std::string out;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    pollfd readable{fds[0], POLLIN, 0};
    // Polls in 100 ms slices so the deadline is rechecked, and a poll error ends the loop. POLLHUP
    // lets the final read see EOF.
    while (std::chrono::steady_clock::now() < deadline && ::poll(&readable, 1, 100) >= 0) {
        if ((readable.revents & (POLLIN | POLLHUP)) == 0) {
            continue;
        }
        char buffer[4096];
        const ssize_t got = ::read(fds[0], buffer, sizeof buffer);
        if (got <= 0) {
            break;
        }
        out.append(buffer, static_cast<size_t>(got));
    }
    ::close(fds[0]);
    int status = 0;
    // Only the time left before the shared deadline is allowed. If the deadline has already
    // passed, WaitFor still checks once.
    const bool ended = WaitFor([&] { return ::waitpid(pid, &status, WNOHANG) == pid; },
                               std::chrono::duration_cast<std::chrono::milliseconds>(
                                   deadline - std::chrono::steady_clock::now()));
    if (!ended) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return std::nullopt;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return out;
}

// done is checked before the deadline, so a condition that is already true succeeds even with a
// zero timeout. Between checks it sleeps 20 ms.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) {
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return true;
}

// Xvfb's -displayfd option has it write its display number followed by a newline to the given fd.
// The pipe lacks O_CLOEXEC so that fd survives the exec.
bool XvfbServer::Start(int width, int height) {
    const std::string xvfb = FindProgram("Xvfb");
    int fds[2];
    if (xvfb.empty() || ::pipe(fds) != 0) {
        return false;
    }
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGTERM);
        ::close(fds[0]);
        const int devnull = ::open("/dev/null", O_WRONLY);
        ::dup2(devnull, STDERR_FILENO);
        ::dup2(devnull, STDOUT_FILENO);
        const std::string fd = std::to_string(fds[1]);
        const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
        ::execl(xvfb.c_str(), "Xvfb", "-displayfd", fd.c_str(), "-noreset", "-nolisten", "tcp",
                "-br", "-screen", "0", screen.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    ::close(fds[1]);
    std::string number;
    pollfd wait{fds[0], POLLIN, 0};
    // Reads one byte at a time, allowing up to 10 s per byte, and stops at the newline.
    while (::poll(&wait, 1, 10000) > 0) {
        char c = 0;
        if (::read(fds[0], &c, 1) != 1 || c == '\n') {
            break;
        }
        number.push_back(c);
    }
    ::close(fds[0]);
    // Without a display number the server is killed and reaped.
    if (number.empty()) {
        ::kill(pid, SIGKILL);
        ::waitpid(pid, nullptr, 0);
        return false;
    }
    // The child object takes over the server process for its cleanup.
    display_ = ":" + number;
    ::setenv("DISPLAY", display_.c_str(), 1);
    serverPid_ = pid;
    return true;
}

bool StartPrivateXServer(int width, int height) {
    // Never destroyed: the server goes when the test program ends (it is told to when its
    // parent dies), after every connection to it.
    static XvfbServer* const server = new XvfbServer;
    // The static initialisation runs once, so later calls return the first result and ignore the
    // sizes they pass.
    static const bool ready = server->Start(width, height);
    return ready;
}

// Sends SIGTERM and blocks until the server is reaped.
XvfbServer::~XvfbServer() {
    if (serverPid_ > 0) {
        ::kill(serverPid_, SIGTERM);
        ::waitpid(serverPid_, nullptr, 0);
    }
}

} // namespace zelkor9::test
