// A writer is killed with SIGKILL at random moments (while opening, checking, writing
// or committing); after each kill the store must open without being set aside, pass
// its check and hold every value that was committed before the kill, each commit whole.
//
// The default run is short. VB_CRASH_ROUNDS sets the number of kills (scripts/crash-soak
// runs thousands) and VB_CRASH_SEED replays a failing run.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <random>
#include <thread>

#include "platform/log.hpp"
#include "platform/store/sqlite_store.hpp"
#include "store_fixture.hpp"

namespace vb {
namespace {

constexpr int kSlots = 40;

// What iteration n of the writer leaves behind, all in one commit.
std::string TextOf(int n) { return std::string(static_cast<size_t>(n % 300), 'x') + std::to_string(n); }

[[noreturn]] void Writer(const std::string& dir, int reportFd) {
    alarm(20);  // never outlive a parent that failed to kill us
    auto store = OpenStore(dir);
    int n = store->GetInt("crash.counter");
    for (;;) {
        ++n;
        store->SetInt("crash.counter", n);
        store->SetInt("crash.slot" + std::to_string(n % kSlots), n);
        store->SetString("crash.text", TextOf(n));
        store->SetFloat("crash.half", static_cast<float>(n) * 0.5f);
        if (store->Flush() && write(reportFd, &n, sizeof n) != sizeof n) _exit(3);
    }
}

int EnvInt(const char* name, int fallback) {
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

TEST(StoreCrash, KilledWriterLosesNothingCommitted) {
    const int rounds = EnvInt("VB_CRASH_ROUNDS", 40);
    const unsigned seed = static_cast<unsigned>(EnvInt("VB_CRASH_SEED", static_cast<int>(std::random_device{}())));
    SCOPED_TRACE("VB_CRASH_SEED=" + std::to_string(seed));
    std::mt19937 rng(seed);
    std::uniform_int_distribution<int> delayUs(0, 12000);

    test::DataDir dir;
    int committed = 0;  // the highest iteration the writer saw committed, over all rounds
    for (int round = 0; round < rounds; ++round) {
        int fds[2];
        ASSERT_EQ(pipe(fds), 0);
        pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            close(fds[0]);
            Writer(dir.path(), fds[1]);
        }
        close(fds[1]);
        int n = 0;
        // Every other kill lands after the writer's first commit of the round, so that
        // a loaded machine, on which opening may outlast the delay, still tests writes;
        // the others may land anywhere, opening and checking included.
        if (round % 2 == 1 && read(fds[0], &n, sizeof n) == sizeof n) committed = std::max(committed, n);
        std::this_thread::sleep_for(std::chrono::microseconds(delayUs(rng)));
        kill(pid, SIGKILL);
        int status = 0;
        waitpid(pid, &status, 0);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "round " << round << ": writer died early";
        while (read(fds[0], &n, sizeof n) == sizeof n) committed = std::max(committed, n);
        close(fds[0]);

        StoreCheck check = CheckStoreFile(dir.file());
        ASSERT_TRUE(check.sound) << "round " << round << ": " << check.problem;
        LogCapture log;
        auto store = OpenStore(dir.path());
        ASSERT_TRUE(log.Lines().empty()) << "round " << round << ": " << log.Lines()[0];

        const int c = store->GetInt("crash.counter");
        ASSERT_GE(c, committed) << "round " << round << ": a commit reported done was lost";
        // Every key written by the last commit comes from that same commit...
        ASSERT_EQ(store->GetString("crash.text"), c ? TextOf(c) : "") << "round " << round;
        ASSERT_EQ(store->GetFloat("crash.half"), static_cast<float>(c) * 0.5f) << "round " << round;
        // ...and every earlier commit is still there.
        for (int slot = 0; slot < kSlots; ++slot) {
            int last = c - ((c - slot) % kSlots + kSlots) % kSlots;  // latest m <= c with m % kSlots == slot
            if (last >= 1)
                ASSERT_EQ(store->GetInt("crash.slot" + std::to_string(slot)), last) << "round " << round;
            else
                ASSERT_FALSE(store->HasKey("crash.slot" + std::to_string(slot))) << "round " << round;
        }
        committed = c;
    }
    EXPECT_TRUE(dir.FilesStartingWith(std::string(kStoreFileName) + ".corrupt-").empty());
    EXPECT_GT(committed, 0) << "the writer never got a commit through: the kills came too early to test anything";
}

}  // namespace
}  // namespace vb
