// zelkor9-virtual-mouse: the emulated mouse as a program, driven by text commands from
// standard input and an optional control FIFO.
#include "platform/hid/PosixIo.h"
#include "tools/virtual-mouse/MouseConsole.h"

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <iostream>
#include <poll.h>
#include <signal.h>
#include <string>
#include <sys/signalfd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

using namespace zelkor9;
using namespace zelkor9::vmouse;

constexpr std::string_view kName = "zelkor9-virtual-mouse";

// Cuts a byte stream into lines; a line longer than this is a mistake and is dropped.
class LineReader {
public:
    static constexpr size_t kMaxLine = 4096;

    // Appends what `fd` has; false at end of file or on an error.
    bool Fill(int fd) {
        std::array<char, 1024> chunk;
        const ssize_t got = ::read(fd, chunk.data(), chunk.size());
        if (got < 0) {
            return errno == EINTR || errno == EAGAIN;
        }
        if (got == 0) {
            return false;
        }
        pending_.append(chunk.data(), static_cast<size_t>(got));
        return true;
    }

    bool Next(std::string& line) {
        const size_t end = pending_.find('\n');
        if (end == std::string::npos) {
            if (pending_.size() > kMaxLine) {
                pending_.clear();
            }
            return false;
        }
        line = pending_.substr(0, end);
        pending_.erase(0, end + 1);
        return true;
    }

    // What is left after the last line ending, as a line of its own.
    std::string Rest() { return std::exchange(pending_, {}); }

private:
    std::string pending_;
};

// Runs one command line; true when the program should end.
bool Run(MouseConsole& console, const std::string& line) {
    const ConsoleReply reply = console.Execute(line);
    if (!reply.ok) {
        std::cerr << kName << ": " << reply.text << "\n" << std::flush;
    } else if (!reply.text.empty()) {
        std::cout << reply.text << std::flush;
    }
    return reply.quit;
}

int Fail(const std::string& text) {
    std::cerr << kName << ": " << text << "\n";
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    std::ios::sync_with_stdio(false);
    const std::vector<std::string> args(argv + 1, argv + argc);
    ProgramOptions options;
    if (const std::string error = ParseProgramOptions(args, options); !error.empty()) {
        std::cerr << kName << ": " << error << "\n" << ProgramUsage();
        return 2;
    }
    if (options.help) {
        std::cout << ProgramUsage() << "\n" << MouseConsole::Help();
        return 0;
    }

    // Signals come through a descriptor; every thread made from here on keeps them blocked.
    sigset_t signals;
    sigemptyset(&signals);
    sigaddset(&signals, SIGINT);
    sigaddset(&signals, SIGTERM);
    sigaddset(&signals, SIGHUP);
    pthread_sigmask(SIG_BLOCK, &signals, nullptr);
    posix::UniqueFd signalFd(::signalfd(-1, &signals, SFD_CLOEXEC));
    if (!signalFd.Valid()) {
        return Fail(std::string("signalfd: ") + std::strerror(errno));
    }
    std::signal(SIGPIPE, SIG_IGN); // a reader of our output that went away is no reason to die

    posix::UniqueFd control;
    bool madeFifo = false;
    if (!options.controlPath.empty()) {
        const char* path = options.controlPath.c_str();
        madeFifo = ::mkfifo(path, 0600) == 0;
        struct stat info {};
        if (!madeFifo &&
            (errno != EEXIST || ::lstat(path, &info) != 0 || !S_ISFIFO(info.st_mode))) {
            return Fail("cannot make the control FIFO " + options.controlPath);
        }
        // Opened for writing too, so that writers coming and going never read as the end.
        control.Reset(::open(path, O_RDWR | O_NONBLOCK | O_CLOEXEC));
        if (!control.Valid()) {
            return Fail("cannot open " + options.controlPath + ": " + std::strerror(errno));
        }
    }
    const auto removeFifo = [&] {
        if (madeFifo) {
            ::unlink(options.controlPath.c_str());
        }
    };

    VirtualMouse mouse(options.mouse);
    if (const int error = mouse.Start(); error < 0) {
        removeFifo();
        return Fail("cannot plug the mouse into " + mouse.BusDir().string() + ": " +
                    std::strerror(-error));
    }
    std::cout << "bus " << mouse.BusDir().string() << "\n";
    for (const MouseLink link : kMouseLinks) {
        if (mouse.IsPlugged(link)) {
            std::cout << "plugged " << LinkName(link) << " " << mouse.SocketPath(link) << "\n";
        }
    }
    std::cout << "ready" << std::endl;

    MouseConsole console(mouse);
    LineReader input;
    LineReader controlInput;
    bool inputOpen = true;
    bool quit = false;
    while (!quit) {
        std::array<pollfd, 3> fds{{
            {signalFd.Get(), POLLIN, 0},
            {inputOpen ? STDIN_FILENO : -1, POLLIN, 0},
            {control.Get(), POLLIN, 0},
        }};
        if (::poll(fds.data(), fds.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        if (fds[0].revents != 0) {
            break;
        }
        std::string line;
        if (fds[1].revents != 0) {
            inputOpen = input.Fill(STDIN_FILENO);
            while (!quit && input.Next(line)) {
                quit = Run(console, line);
            }
            if (!inputOpen && !quit) {
                quit = Run(console, input.Rest()) || !control.Valid();
            }
        }
        if (fds[2].revents != 0 && !quit) {
            controlInput.Fill(control.Get());
            while (!quit && controlInput.Next(line)) {
                quit = Run(console, line);
            }
        }
    }
    mouse.Stop();
    removeFifo();
    return 0;
}
