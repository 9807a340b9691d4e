// Single instance: the lock file and socket across objects and real processes, the private
// folder rules, the wire frame, and the in-process backend.
#include "platform/hid/PosixIo.h"
#include "platform/instance/InProcessSingleInstance.h"
#include "platform/instance/UnixSingleInstance.h"
#include "platform/loop/ManualEventLoop.h"
#include "tests/support/TempDir.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <gtest/gtest.h>
#include <poll.h>
#include <spawn.h>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// The process environment; StartChild copies every entry into each child after its own two
// variables, so a child sees what the test program was started with.
extern char** environ;

namespace zelkor9 {
namespace {

// Lock name used by every test here; its spaces must come out as %20 in the lock file name, as the
// first test checks.
constexpr std::string_view kMutex = "20210610 Mouse 33XX";
constexpr std::string_view kClass = "Korvane_Orvel";
// Message value that second starts send; the frame test shows it encoded as the bytes 0xB7, 0x0B,
// 0, 0.
constexpr uint32_t kShow = 2999;

// ---- A second program for the cross-process tests: this test program started again with
// ZELKOR9_INSTANCE_CHILD set runs one instance in the folder ZELKOR9_INSTANCE_DIR and ends
// before any test runs.
//   "second": acquires and exits with the role's number.
//   "hold":   acquires, writes "F" to standard output when it is the first, and waits to be
//             killed.
int RunChild(std::string_view mode, const char* dir) {
    // Each child builds its own loop and backend, with the given folder as both runtime folder and
    // fallback, so parent and children meet at the same lock and socket paths.
    ManualEventLoop loop;
    UnixSingleInstance instance(loop, {.runtimeDir = dir, .fallbackBase = dir});
    // The child ignores any message it receives; only the role it gets matters to the parent.
    const InstanceRole role = instance.Acquire(kMutex, kClass, kShow, [](uint32_t) {});
    if (mode == "hold") {
        // Only a first writes the byte, so a parent blocked on the pipe learns both that the lock
        // is taken and that this child took it.
        if (role == InstanceRole::First) {
            [[maybe_unused]] const ssize_t written = ::write(STDOUT_FILENO, "F", 1);
        }
        // Pausing forever keeps the lock and socket open until the parent kills the child; a
        // signal that returns just pauses again.
        for (;;) {
            ::pause();
        }
    }
    // The role travels back as the exit status, which WaitChild returns for comparison with
    // static_cast<int>(InstanceRole::Notified).
    return static_cast<int>(role);
}

// Runs during static initialization, before the test framework starts, so a spawned copy of the
// program acts as a child and never reaches a test.
[[maybe_unused]] const bool kChildHook = [] {
    const char* mode = std::getenv("ZELKOR9_INSTANCE_CHILD");
    const char* dir = std::getenv("ZELKOR9_INSTANCE_DIR");
    // Both variables must be set; in a normal test run neither is, and the lambda only yields
    // true. _exit leaves without running static destructors.
    if (mode != nullptr && dir != nullptr) {
        ::_exit(RunChild(mode, dir));
    }
    return true;
}();

// Starts this program as a child of `mode` in `dir`; its standard output goes to `outFd`
// when given.
pid_t StartChild(const std::string& mode, const std::filesystem::path& dir, int outFd = -1) {
    std::vector<std::string> env{"ZELKOR9_INSTANCE_CHILD=" + mode,
                                 "ZELKOR9_INSTANCE_DIR=" + dir.string()};
    for (char** e = environ; *e != nullptr; ++e) {
        env.emplace_back(*e);
    }
    // posix_spawn needs a null-terminated array of char*; these point into `env`, which must stay
    // alive until the spawn call returns.
    std::vector<char*> envp;
    for (std::string& entry : env) {
        envp.push_back(entry.data());
    }
    envp.push_back(nullptr);
    // Linux path to the running executable, so the child is this same test binary.
    std::string self = "/proc/self/exe";
    char* argv[] = {self.data(), nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Without a descriptor the child shares the parent's standard output.
    if (outFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, outFd, STDOUT_FILENO);
    }
    pid_t pid = -1;
    const int error = ::posix_spawn(&pid, self.c_str(), &actions, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn reports failure through its return value; callers treat -1 as a start that
    // failed.
    return error == 0 ? pid : -1;
}

// The child's exit code, or -1 when it did not end normally within `seconds` (it is
// killed then).
int WaitChild(pid_t pid, int seconds = 10) {
    // Polls with WNOHANG every 5 ms instead of blocking, so a hung child cannot stall the suite
    // past the deadline.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        int status = 0;
        const pid_t done = ::waitpid(pid, &status, WNOHANG);
        if (done == pid) {
            // A child ended by a signal counts as -1, the same as a timeout;
            // FirstThatCrashedLeavesNoObstacle relies on this after SIGKILL.
            return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        }
        // A waitpid error also ends the wait, by killing and reaping the child.
        if (done < 0 || std::chrono::steady_clock::now() > deadline) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            return -1;
        }
        ::poll(nullptr, 0, 5);
    }
}

// Each test gets a fresh temporary folder, so lock and socket paths never meet those of another
// test.
class UnixInstanceTest : public ::testing::Test {
protected:
    // Same folder for runtime and fallback, matching the options RunChild uses, so in-process
    // objects and spawned processes contend for one lock.
    UnixInstanceOptions Options() const {
        return {.runtimeDir = dir_.path(), .fallbackBase = dir_.path()};
    }
    // Handler that appends each delivered message to received_; tests compare the vector after
    // RunPending.
    InstanceMessageHandler Record() {
        return [this](uint32_t message) { received_.push_back(message); };
    }

    test::TempDir dir_;
    ManualEventLoop loop_;
    std::vector<uint32_t> received_;
};

TEST_F(UnixInstanceTest, SecondInstanceNotifiesTheFirstOnItsLoopAndHoldsNothing) {
    UnixSingleInstance first(loop_, Options());
    ASSERT_EQ(first.Acquire(kMutex, kClass, kShow, Record()), InstanceRole::First);
    EXPECT_TRUE(first.Holds());
    EXPECT_EQ(first.LockPath(), dir_ / "zelkor9-20210610%20Mouse%2033XX.lock");
    EXPECT_EQ(first.SocketPath(), dir_ / "zelkor9-Korvane_Orvel.sock");
    struct stat info {};
    ASSERT_EQ(::stat(first.SocketPath().c_str(), &info), 0);
    EXPECT_TRUE(S_ISSOCK(info.st_mode));
    // No permission bits for group or others on the socket file.
    EXPECT_EQ(info.st_mode & 077, 0u);

    UnixSingleInstance second(loop_, Options());
    // Notified is returned while the first's handler has not yet run.
    EXPECT_EQ(second.Acquire(kMutex, kClass, kShow, Record()), InstanceRole::Notified);
    EXPECT_FALSE(second.Holds());
    // Delivered on the loop, not from the listener thread.
    EXPECT_TRUE(received_.empty());
    // The handler runs only here, when the manual loop runs its queued tasks on the test thread.
    loop_.RunPending();
    EXPECT_EQ(received_, std::vector<uint32_t>{kShow});

    // One Acquire per object.
    EXPECT_EQ(first.Acquire(kMutex, kClass, kShow, Record()), InstanceRole::Unreachable);
    EXPECT_TRUE(first.Holds());
}

TEST_F(UnixInstanceTest, ReleaseDropsQueuedMessagesAndLetsANewFirstStart) {
    auto first = std::make_unique<UnixSingleInstance>(loop_, Options());
    ASSERT_EQ(first->Acquire(kMutex, kClass, kShow, Record()), InstanceRole::First);
    UnixSingleInstance second(loop_, Options());
    ASSERT_EQ(second.Acquire(kMutex, kClass, kShow, Record()), InstanceRole::Notified);
    // Release happens before the loop runs, so the second start's message is still queued.
    first->Release();
    EXPECT_FALSE(first->Holds());
    loop_.RunPending();
    EXPECT_TRUE(received_.empty());
    // Release also removes the socket file.
    EXPECT_FALSE(std::filesystem::exists(first->SocketPath()));

    UnixSingleInstance next(loop_, Options());
    EXPECT_EQ(next.Acquire(kMutex, kClass, kShow, Record()), InstanceRole::First);
    first.reset(); // the old object going must not take the new holder's socket along
    UnixSingleInstance later(loop_, Options());
    // A different value, 7, shows the received message comes from this later start and not from a
    // leftover kShow.
    EXPECT_EQ(later.Acquire(kMutex, kClass, 7, Record()), InstanceRole::Notified);
    loop_.RunPending();
    EXPECT_EQ(received_, std::vector<uint32_t>{7});
}

TEST_F(UnixInstanceTest, HandlerMayReleaseItsOwnInstance) {
    UnixSingleInstance first(loop_, Options());
    ASSERT_EQ(first.Acquire(kMutex, kClass, kShow,
                            [&](uint32_t message) {
                                received_.push_back(message);
                                first.Release();
                            }),
              InstanceRole::First);
    // Two second starts queue two messages; the handler releases on the first, the other is
    // dropped, so a single kShow arrives.
    for (int i = 0; i < 2; ++i) {
        UnixSingleInstance second(loop_, Options());
        EXPECT_EQ(second.Acquire(kMutex, kClass, kShow, Record()), InstanceRole::Notified);
    }
    loop_.RunPending();
    EXPECT_EQ(received_, std::vector<uint32_t>{kShow});
}

TEST_F(UnixInstanceTest, SilentOrGarbagePeersDoNotKeepLaterStartsOut) {
    UnixSingleInstance first(loop_, Options());
    ASSERT_EQ(first.Acquire(kMutex, kClass, kShow, Record()), InstanceRole::First);
    const std::string socket = first.SocketPath().string();

    // A connection that never sends; a listener that waited on it would keep the later second
    // start from getting through.
    posix::UniqueFd silent(posix::ConnectUnix(socket, posix::DeadlineAfter(1000)));
    ASSERT_TRUE(silent.Valid());
    std::vector<posix::UniqueFd> garbage;
    // Three peers: 8 bytes shaped like a frame but with 2 in the fourth byte, which the frame
    // decoder rejects; eight bytes of text; and a 3-byte prefix.
    const std::vector<std::string> peers{std::string("Z9M\x02\xB7\x0B\x00\x00", 8), "hello!!!",
                                         "Z9M"};
    for (const std::string& bytes : peers) {
        posix::UniqueFd fd(posix::ConnectUnix(socket, posix::DeadlineAfter(1000)));
        ASSERT_TRUE(fd.Valid());
        const auto* data = reinterpret_cast<const uint8_t*>(bytes.data());
        EXPECT_EQ(posix::SendAll(fd.Get(), {data, bytes.size()}, -1, posix::DeadlineAfter(1000)),
                  0);
        garbage.push_back(std::move(fd));
    }

    UnixSingleInstance second(loop_, Options());
    EXPECT_EQ(second.Acquire(kMutex, kClass, kShow, Record()), InstanceRole::Notified);
    loop_.RunPending();
    EXPECT_EQ(received_, std::vector<uint32_t>{kShow});
}

TEST_F(UnixInstanceTest, TwentyQuickSecondStartsAllReachTheFirst) {
    UnixSingleInstance first(loop_, Options());
    ASSERT_EQ(first.Acquire(kMutex, kClass, kShow, Record()), InstanceRole::First);
    std::vector<pid_t> children;
    // Twenty separate processes started at once, each exiting with its role.
    for (int i = 0; i < 20; ++i) {
        children.push_back(StartChild("second", dir_.path()));
        ASSERT_GT(children.back(), 0);
    }
    for (const pid_t child : children) {
        EXPECT_EQ(WaitChild(child), static_cast<int>(InstanceRole::Notified));
    }
    loop_.RunPending();
    EXPECT_EQ(received_, std::vector<uint32_t>(20, kShow));
    EXPECT_TRUE(first.Holds());
}

TEST_F(UnixInstanceTest, FirstThatCrashedLeavesNoObstacle) {
    // Pipe for the holder's 'F'; the parent closes its copy of the write end so that a child that
    // dies gives end of file instead of a hang.
    int out[2];
    ASSERT_EQ(::pipe(out), 0);
    const pid_t holder = StartChild("hold", dir_.path(), out[1]);
    ::close(out[1]);
    ASSERT_GT(holder, 0);
    char first = 0;
    pollfd ready{out[0], POLLIN, 0};
    // Waits up to 10 seconds for the child to become first.
    ASSERT_EQ(::poll(&ready, 1, 10'000), 1);
    ASSERT_EQ(::read(out[0], &first, 1), 1);
    ::close(out[0]);
    ASSERT_EQ(first, 'F');

    // While it runs, it is the first.
    {
        // Scoped so this object is gone before the holder is killed.
        UnixSingleInstance second(loop_, Options());
        EXPECT_EQ(second.Acquire(kMutex, kClass, kShow, Record()), InstanceRole::Notified);
    }
    ::kill(holder, SIGKILL);
    EXPECT_EQ(WaitChild(holder), -1);
    const std::filesystem::path socket = dir_ / "zelkor9-Korvane_Orvel.sock";
    ASSERT_TRUE(std::filesystem::exists(socket)) << "a crash leaves its socket file behind";

    UnixSingleInstance next(loop_, Options());
    // The lock ended with the process, so a new start becomes first despite the stale socket file
    // at its path.
    ASSERT_EQ(next.Acquire(kMutex, kClass, kShow, Record()), InstanceRole::First);
    UnixSingleInstance second(loop_, Options());
    EXPECT_EQ(second.Acquire(kMutex, kClass, kShow, Record()), InstanceRole::Notified);
    loop_.RunPending();
    EXPECT_EQ(received_, std::vector<uint32_t>{kShow});
}

TEST_F(UnixInstanceTest, HolderWithoutListenerIsUnreachableAfterTheTimeout) {
    // A holder of the name that answers to another class: nobody listens on ours.
    UnixSingleInstance first(loop_, Options());
    ASSERT_EQ(first.Acquire(kMutex, "Other", kShow, Record()), InstanceRole::First);
    UnixInstanceOptions options = Options();
    // A short send timeout keeps the test quick, since nothing answers on kClass's socket.
    options.sendTimeoutMs = 100;
    UnixSingleInstance second(loop_, options);
    // The lock is taken but no listener takes the message, so the start is Unreachable and
    // ShouldRun says not to run.
    EXPECT_EQ(second.Acquire(kMutex, kClass, kShow, Record()), InstanceRole::Unreachable);
    EXPECT_FALSE(ShouldRun(InstanceRole::Unreachable));
    EXPECT_FALSE(second.Holds());
}

TEST_F(UnixInstanceTest, RunsUnguardedWithoutAPrivateFolder) {
    // A world-writable folder with a world-writable per-user folder inside, so neither the runtime
    // folder nor the fallback can count as private.
    const std::filesystem::path open = dir_ / "open";
    std::filesystem::create_directory(open);
    ::chmod(open.c_str(), 0777);
    const std::filesystem::path own = open / ("zelkor9-" + std::to_string(::geteuid()));
    std::filesystem::create_directory(own);
    ::chmod(own.c_str(), 0777);
    UnixSingleInstance instance(loop_, {.runtimeDir = open, .fallbackBase = open});
    // Without a private folder the role is Unguarded: ShouldRun allows it, but nothing is held and
    // there is no lock path.
    EXPECT_EQ(instance.Acquire(kMutex, kClass, kShow, Record()), InstanceRole::Unguarded);
    EXPECT_TRUE(ShouldRun(InstanceRole::Unguarded));
    EXPECT_FALSE(instance.Holds());
    EXPECT_TRUE(instance.LockPath().empty());
}

TEST(InstanceFolder, OnlyAPrivateFolderOfTheUserIsUsed) {
    test::TempDir dir;
    const std::string uid = std::to_string(::geteuid());
    const std::filesystem::path good = dir / "runtime";
    std::filesystem::create_directory(good);
    ::chmod(good.c_str(), 0700);
    const std::filesystem::path shared = dir / "shared";
    std::filesystem::create_directory(shared);
    ::chmod(shared.c_str(), 0755);

    // A folder of this user with mode 0700 is used as given.
    EXPECT_EQ(PrivateRuntimeFolder(good, dir.path()), good);
    // A relative runtime folder is rejected and the fallback zelkor9-<euid> under the base is
    // used.
    EXPECT_EQ(PrivateRuntimeFolder("relative/runtime", dir.path()), dir / ("zelkor9-" + uid));
    // Falls back to a folder of its own, made private.
    const std::filesystem::path base = dir / "base";
    std::filesystem::create_directory(base);
    // Mode 0755 lets others list shared, so it is refused and the fallback is made, with the 0700
    // mode checked below.
    EXPECT_EQ(PrivateRuntimeFolder(shared, base), base / ("zelkor9-" + uid));
    struct stat info {};
    ASSERT_EQ(::stat((base / ("zelkor9-" + uid)).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    // A link planted at the fallback's place is not followed, even to a private folder.
    const std::filesystem::path trap = dir / "trap";
    std::filesystem::create_directory(trap);
    // The link's target is good, which would be accepted on its own, so the nullopt comes from
    // refusing the link itself.
    std::filesystem::create_directory_symlink(good, trap / ("zelkor9-" + uid));
    EXPECT_EQ(PrivateRuntimeFolder(shared, trap), std::nullopt);
    // A fallback that others may enter is refused, and left as it is.
    const std::filesystem::path loose = dir / "loose";
    // Mode 0750 gives the group read and enter bits on an already existing fallback.
    std::filesystem::create_directories(loose / ("zelkor9-" + uid));
    ::chmod((loose / ("zelkor9-" + uid)).c_str(), 0750);
    EXPECT_EQ(PrivateRuntimeFolder(shared, loose), std::nullopt);
    ASSERT_EQ(::stat((loose / ("zelkor9-" + uid)).c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0750u);
}

TEST(InstanceFolder, AFolderAnotherUserMadeIsNeverTrusted) {
    // Only root can hand a folder to another user with chown.
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to make a folder owned by someone else";
    }
    test::TempDir dir;
    const std::filesystem::path runtime = dir / "runtime";
    std::filesystem::create_directory(runtime);
    ::chmod(runtime.c_str(), 0700);
    // The runtime folder is 0700 but owned by uid 65534 rather than the caller.
    ASSERT_EQ(::chown(runtime.c_str(), 65534, 65534), 0);
    // Under root the fallback name is zelkor9-0; it is made beforehand and owned by the other uid
    // as well, so the fallback is refused too.
    const std::filesystem::path planted = dir / "zelkor9-0";
    std::filesystem::create_directory(planted);
    ::chmod(planted.c_str(), 0700);
    ASSERT_EQ(::chown(planted.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(IsPrivateFolder(runtime));
    EXPECT_EQ(PrivateRuntimeFolder(runtime, dir.path()), std::nullopt);
}

TEST(InstanceFileName, NamesNeverLeaveTheFolderAndStayDistinct) {
    struct Case {
        std::string name;
        std::string expected;
    };
    // '/', space, NUL, non-ASCII bytes and '%' itself become %XX in upper-case hex, while letters,
    // digits, '_' and '.' stay; escaping '%' keeps "50%" apart from a name that already spells an
    // escape.
    const std::vector<Case> cases{
        {"Korvane_Orvel", "zelkor9-Korvane_Orvel.sock"},
        {"20210610 Mouse 33XX", "zelkor9-20210610%20Mouse%2033XX.sock"},
        {"../../etc/passwd", "zelkor9-..%2F..%2Fetc%2Fpasswd.sock"},
        {"", "zelkor9-.sock"},
        {std::string("a\0b", 3), "zelkor9-a%00b.sock"},
        {"\xC3\xA9", "zelkor9-%C3%A9.sock"},
        {"50%", "zelkor9-50%25.sock"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InstanceFileName("zelkor9-", c.name, ".sock"), c.expected) << c.name;
    }
    // Two 200-byte names that differ only in their last byte.
    const std::string longA(200, 'a');
    const std::string longB = std::string(199, 'a') + "b";
    const std::string nameA = InstanceFileName("zelkor9-", longA, ".sock");
    const std::string nameB = InstanceFileName("zelkor9-", longB, ".sock");
    EXPECT_NE(nameA, nameB);
    // Long names take a fixed form: the 8-character prefix, 40 characters of the name, one
    // separator, 16 more characters and the 5-character suffix, 70 in all, and the differing tails
    // still give different names.
    EXPECT_EQ(nameA.size(), std::string("zelkor9-").size() + 40 + 1 + 16 + 5);
    EXPECT_EQ(nameA.find('/'), std::string::npos);
}

TEST(InstanceFrame, RoundTripsAndRejectsAnythingElse) {
    // Round trips for zero, the test message and the largest uint32_t.
    for (const uint32_t message : {0u, 2999u, 0xFFFFFFFFu}) {
        const auto frame = EncodeInstanceFrame(message);
        EXPECT_EQ(DecodeInstanceFrame(frame), message);
    }
    const auto good = EncodeInstanceFrame(2999);
    // 'Z','9','M', the byte 1, then the message low byte first: 2999 is 0x0BB7, giving 0xB7, 0x0B,
    // 0, 0.
    EXPECT_EQ(good, (std::array<uint8_t, 8>{'Z', '9', 'M', 1, 0xB7, 0x0B, 0, 0}));
    // Rejected: empty, one byte short, fourth byte 2, third letter changed, and one byte too many;
    // only exactly 8 bytes with this header decode.
    std::vector<std::vector<uint8_t>> bad{
        {},
        {good.begin(), good.end() - 1},
        {'Z', '9', 'M', 2, 0xB7, 0x0B, 0, 0},
        {'Z', '9', 'X', 1, 0xB7, 0x0B, 0, 0},
        {'Z', '9', 'M', 1, 0xB7, 0x0B, 0, 0, 0},
    };
    for (const auto& bytes : bad) {
        EXPECT_EQ(DecodeInstanceFrame(bytes), std::nullopt) << bytes.size();
    }
}

TEST(InProcessSingleInstance, BehavesAsTheRealOneWithinOneProgram) {
    // The hub records which names are held for every InProcessSingleInstance that shares it, as
    // the lock file does across processes.
    InstanceHub hub;
    ManualEventLoop loop;
    std::vector<uint32_t> received;
    auto first = std::make_unique<InProcessSingleInstance>(hub, loop);
    ASSERT_EQ(first->Acquire(kMutex, kClass, kShow,
                             [&](uint32_t message) { received.push_back(message); }),
              InstanceRole::First);
    EXPECT_TRUE(hub.IsHeld(std::string(kMutex)));

    InProcessSingleInstance second(hub, loop);
    // Objects that cannot become first get an empty handler; they never receive.
    EXPECT_EQ(second.Acquire(kMutex, kClass, kShow, {}), InstanceRole::Notified);
    InProcessSingleInstance otherClass(hub, loop);
    // The name is held but no holder has this class, so the start is Unreachable, as with the
    // socket backend.
    EXPECT_EQ(otherClass.Acquire(kMutex, "Other", kShow, {}), InstanceRole::Unreachable);
    EXPECT_TRUE(received.empty());
    loop.RunPending();
    EXPECT_EQ(received, std::vector<uint32_t>{kShow});

    // Queued when the holder goes: dropped; the name is free again.
    InProcessSingleInstance third(hub, loop);
    EXPECT_EQ(third.Acquire(kMutex, kClass, kShow, {}), InstanceRole::Notified);
    // Destroying the holder frees the name and drops the message third queued.
    first.reset();
    loop.RunPending();
    EXPECT_EQ(received.size(), 1u);
    EXPECT_FALSE(hub.IsHeld(std::string(kMutex)));
    InProcessSingleInstance next(hub, loop);
    EXPECT_EQ(next.Acquire(kMutex, kClass, kShow, {}), InstanceRole::First);

    // With the hub unavailable, Acquire reports Unguarded, like the socket backend without a
    // private folder.
    hub.SetUnavailable(true);
    InProcessSingleInstance unguarded(hub, loop);
    EXPECT_EQ(unguarded.Acquire("another", kClass, kShow, {}), InstanceRole::Unguarded);
}

} // namespace
} // namespace zelkor9
