#pragma once

// Other programs for the tests that run the program for real: finding them, starting them,
// reading what they print, and a private X server.
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <vector>

namespace zelkor9::test {

// The full path of `name` on PATH; empty when it is not installed.
std::string FindProgram(const std::string& name);

// A child process, killed (SIGTERM, then SIGKILL) and reaped when the object goes.
class Child {
public:
    Child() = default;
    // Starts `args` (args[0] a full path) with standard output and error going to
    // `outputFile` (appended), or to /dev/null when it is empty.
    bool Start(const std::vector<std::string>& args, const std::filesystem::path& outputFile = {});
    ~Child();
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    pid_t Pid() const { return pid_; }
    bool Running();
    // Waits up to `timeout` for the child to end; its exit status, or nothing.
    std::optional<int> Wait(std::chrono::milliseconds timeout);
    void Stop();

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
};

// A program run with its standard input and output on pipes (standard error stays the test
// program's). Killed and reaped when the object goes, unless it has ended by then.
class PipedProgram {
public:
    // `args[0]` is a full path; `hang` bounds every wait below.
    explicit PipedProgram(std::vector<std::string> args,
                          std::chrono::milliseconds hang = std::chrono::seconds(10));
    ~PipedProgram();
    PipedProgram(const PipedProgram&) = delete;
    PipedProgram& operator=(const PipedProgram&) = delete;

    // Writes `text` to its standard input; false when not all of it could be written.
    bool Send(const std::string& text);
    void CloseInput();
    // Reads its output until it holds `text`, or to its end when `text` is empty; all of the
    // output so far.
    const std::string& ReadUntil(const std::string& text);
    // The exit status, or -1 when it does not end in time.
    int Wait();
    void Signal(int signal);

    std::string output;

private:
    std::vector<std::string> args_;
    std::chrono::milliseconds hang_;
    pid_t pid_ = -1;
    int input_ = -1;
    int output_ = -1;
    bool exited_ = false;
};

// Runs `args` to the end (at most `timeout`) and returns what it printed on standard output,
// or nothing when it could not run or failed.
std::optional<std::string> RunCapture(const std::vector<std::string>& args,
                                      std::chrono::milliseconds timeout = std::chrono::seconds(10));

// Polls `done` every 20 ms until it holds or `timeout` passes; returns done().
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout);

// A private X server (Xvfb) for one test program; DISPLAY is set to it while it runs.
class XvfbServer {
public:
    // Starts Xvfb with one screen of `width` x `height` x 24; false when it cannot.
    bool Start(int width = 1920, int height = 1080);
    ~XvfbServer();
    const std::string& Display() const { return display_; }

private:
    pid_t serverPid_ = -1;
    std::string display_;
};

// One private X server for the whole test program, started on the first call (later calls
// report how that went and ignore the size): DISPLAY points at it from then on. It ends with
// the test program, never before, so that no connection to it outlives it.
bool StartPrivateXServer(int width, int height);

} // namespace zelkor9::test
