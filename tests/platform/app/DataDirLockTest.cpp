/*
 * Checks that a data directory has one lock holder at a time, between objects in one process and
 * between processes. Each test works in its own temporary directory. For the second process,
 * StartHolder forks a child that reports through a pipe once it has the lock, so the parent's
 * attempt cannot run too early.
 */
#include "platform/app/DataDir.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using platform::DataDirLock;

// mkdtemp replaces the six X characters in place, so pattern holds the real path afterwards. On
// failure the result is empty, which callers check first.
std::string MakeTempDir()
{
    std::string pattern = (fs::temp_directory_path() / "fp-lock-XXXXXX").string();
    return mkdtemp(pattern.data()) ? pattern : std::string();
}

/// Forks a process that takes the lock on `dir`, tells the parent through a pipe, and then waits to be
/// killed. Returns its id once it holds the lock, or -1.
pid_t StartHolder(const std::string& dir)
{
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    const pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        DataDirLock lock;
        std::string error;
        const char ok = lock.TryLock(dir, error) ? 'y' : 'n';
        (void)!write(fds[1], &ok, 1);
        // The child must never return into the test runner, or it would run the remaining tests a
        // second time. pause comes back after a handled signal, hence the loop.
        for (;;)
            pause();
    }
    // With the parent's write end closed, read reports end of file if the child ends without
    // writing, instead of waiting forever.
    close(fds[1]);
    char ok = 'n';
    const bool read1 = read(fds[0], &ok, 1) == 1;
    close(fds[0]);
    if (!read1 || ok != 'y') {
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        return -1;
    }
    return pid;
}

TEST(DataDirLock, OneHolderAtATimeAndTheSecondIsToldWhichDirectory)
{
    const std::string dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    std::string error;
    {
        DataDirLock first;
        ASSERT_TRUE(first.TryLock(dir, error)) << error;
        EXPECT_TRUE(first.IsHeld());

        DataDirLock second;
        // Both objects live in the same process, so the lock must hold between objects and not
        // just between processes.
        EXPECT_FALSE(second.TryLock(dir, error));
        EXPECT_FALSE(second.IsHeld());
        EXPECT_NE(error.find(dir), std::string::npos) << error;
        EXPECT_NE(error.find("in use"), std::string::npos) << error;
        EXPECT_NE(error.find(std::to_string(getpid())), std::string::npos) << "names the holder: " << error;
    }
    DataDirLock again; // the first one's end released it
    EXPECT_TRUE(again.TryLock(dir, error)) << error;
    // Unlock leaves the object reusable: the same one takes the lock again.
    again.Unlock();
    EXPECT_TRUE(again.TryLock(dir, error)) << error;
    fs::remove_all(dir);
}

TEST(DataDirLock, AHolderInAnotherProcessBlocksUntilItIsKilled)
{
    const std::string dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    const pid_t holder = StartHolder(dir);
    ASSERT_GT(holder, 0);
    std::string error;
    DataDirLock lock;
    EXPECT_FALSE(lock.TryLock(dir, error));
    EXPECT_NE(error.find(std::to_string(holder)), std::string::npos) << error;

    // A killed game never blocks the next one: the kernel drops the lock with the process.
    kill(holder, SIGKILL);
    // kill only sends the signal. Waiting for the child makes sure it has ended, and its lock with
    // it, before the next attempt.
    waitpid(holder, nullptr, 0);
    EXPECT_TRUE(lock.TryLock(dir, error)) << error;
    fs::remove_all(dir);
}

TEST(DataDirLock, AFailedAttemptChangesNothingInTheDirectory)
{
    const std::string dir = MakeTempDir();
    ASSERT_FALSE(dir.empty());
    DataDirLock first;
    std::string error;
    ASSERT_TRUE(first.TryLock(dir, error)) << error;
    const std::string lockFile = dir + "/" + DataDirLock::kFileName;
    // Size and write time are noted while the first lock is held, so a second attempt that rewrote
    // the file before failing would show up.
    const auto size = fs::file_size(lockFile);
    const auto time = fs::last_write_time(lockFile);

    DataDirLock second;
    EXPECT_FALSE(second.TryLock(dir, error));
    EXPECT_EQ(fs::file_size(lockFile), size);
    EXPECT_EQ(fs::last_write_time(lockFile), time);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1)
        << "only the lock file";
    fs::remove_all(dir);
}

} // namespace
