#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <map>
#include <random>
#include <regex>
#include <string>
#include <thread>

#include "e2e/probes/file_write_text.h"
#include "support/command_run.h"
#include "support/emulation.h"
#include "support/temp_directory.h"

extern char** environ;

// kill -9 in the middle of writing the application file.
namespace kelvor::test_support {
namespace {

constexpr int kKills = 40;
// The kill comes this long at most after the first write is in place: several writes.
constexpr std::chrono::microseconds kKillSpread{3000};

// Starts the probe writing in directory without end and waits (bounded) until its first write
// is in place; its process id, or -1.
pid_t StartWriting(const std::string& directory) {
  int ready[2];
  if (::pipe2(ready, O_CLOEXEC) != 0) return -1;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, ready[1], STDOUT_FILENO);
  const std::string binary = KELVOR_FILE_WRITE_PROBE;
  char* const arguments[] = {const_cast<char*>(binary.c_str()),
                             const_cast<char*>(directory.c_str()), const_cast<char*>("0"), nullptr};
  pid_t pid = -1;
  if (posix_spawn(&pid, binary.c_str(), &actions, nullptr, arguments, environ) != 0) pid = -1;
  posix_spawn_file_actions_destroy(&actions);
  ::close(ready[1]);
  pollfd written{ready[0], POLLIN, 0};
  char byte = 0;
  const bool started =
      ::poll(&written, 1, 5000 * kEmulatorSlowdown) == 1 && ::read(ready[0], &byte, 1) == 1;
  ::close(ready[0]);
  if (!started && pid > 0) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return -1;
  }
  return pid;
}

// The write a whole file is the text of, 0 for none.
long WholeWrite(const std::string& text) {
  static const std::regex kFirstLine("write ([0-9]+)\r\n");
  std::smatch first;
  if (!std::regex_search(text, first, kFirstLine, std::regex_constants::match_continuous)) {
    return 0;
  }
  const long write = std::stol(first[1]);
  return text == probes::WrittenFile(write) ? write : 0;
}

// Killed at a random moment, the writer leaves the old file or the new one, each whole, and
// beside it nothing but a hidden name of a kill between link and rename, holding a whole file;
// the next write removes those once they are a minute old.
TEST(KilledWhileWritingTest, LeavesAWholeFileAndNothingThatStays) {
  const TempDirectory directory;
  const unsigned seed = std::random_device{}();
  std::mt19937 random(seed);
  std::uniform_int_distribution<long> moment(0, kKillSpread.count());
  static const std::regex kLeftover(R"(\.SMITH\.APP\.kelvor-[A-Za-z0-9]{6})");
  int leftovers = 0;
  for (int kill = 0; kill < kKills; ++kill) {
    const pid_t writer = StartWriting(directory.path());
    ASSERT_GT(writer, 0) << "the probe did not start writing";
    // Not a wait for anything: the moment of the kill, drawn at random.
    std::this_thread::sleep_for(std::chrono::microseconds(moment(random)));
    ASSERT_EQ(::kill(writer, SIGKILL), 0);
    ASSERT_EQ(::waitpid(writer, nullptr, 0), writer);

    std::map<std::string, std::string> entries = directory.Entries();
    ASSERT_NE(WholeWrite(entries["SMITH.APP"]), 0)
        << "kill " << kill << " (seed " << seed << ") left SMITH.APP partial or lost";
    for (const auto& [name, text] : entries) {
      if (name == "SMITH.APP") continue;
      ASSERT_TRUE(std::regex_match(name, kLeftover)) << name;
      ASSERT_NE(WholeWrite(text), 0) << name << " is partial";
      // Killed a minute ago, as far as the next write can tell.
      const std::string path = directory.path() + "/" + name;
      const timespec then[2] = {{std::time(nullptr) - 120, 0}, {std::time(nullptr) - 120, 0}};
      ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), then, 0), 0);
      ++leftovers;
    }
  }
  ::testing::Test::RecordProperty("kills_that_left_a_hidden_name", leftovers);

  const CommandResult last = RunCommand(KELVOR_FILE_WRITE_PROBE, {directory.path(), "1"});
  ASSERT_EQ(last.status, (ExitStatus{.exited = true, .code = 0})) << last.standard_error;
  const std::map<std::string, std::string> expected = {{"SMITH.APP", probes::WrittenFile(1)}};
  EXPECT_EQ(directory.Entries(), expected) << leftovers << " hidden names were left";
}

}  // namespace
}  // namespace kelvor::test_support
