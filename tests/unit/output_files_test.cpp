#include "devices/output_files.h"
#include "support/scratch_tmpfs.h"
#include "support/temp_directory.h"

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/inotify.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "devices/file_errors.h"

namespace kelvor::devices {
namespace {

namespace fs = std::filesystem;
using Numbers = std::vector<int>;
using test_support::EnteredDirectory;
using test_support::Entries;
using test_support::FillDisk;
using test_support::ReadFileBytes;
using test_support::ScratchTmpfs;

// The channels as the Console drives them: each failure goes to a callback once the
// operation has returned, which may record it or throw.
class ReportingFiles {
 public:
  using Report = std::function<void(int number)>;
  explicit ReportingFiles(Report report, NewFiles new_files = NewFiles::kUnnamedWhereAllowed)
      : files_(new_files), report_(std::move(report)) {}

  void Open(int channel, std::string_view name) { Check(files_.Open(channel, name)); }
  void Write(int channel, std::string_view text, bool line_end) {
    Check(files_.Write(channel, text, line_end));
  }
  void Close(int channel) { Check(files_.Close(channel)); }
  void CloseAll(bool commit) {
    if (!commit) return files_.DiscardAll();
    for (const int channel : files_.OpenChannels()) Close(channel);
  }

 private:
  void Check(const std::optional<console::RaisedError>& failure) {
    if (failure) report_(console::ErrorNumber(failure->code));
  }

  OutputFiles files_;
  Report report_;
};

void WriteBytes(const fs::path& path, const std::string& bytes) {
  std::ofstream(path, std::ios::binary) << bytes;
}

std::set<std::string> Names(const fs::path& directory) {
  std::set<std::string> names;
  for (const auto& [name, described] : Entries(directory)) names.insert(name);
  return names;
}

// A file or directory that we may not write while the object lives. root is not stopped by
// permission bits, so for root it is made immutable, which stops root too.
class Unwritable {
 public:
  explicit Unwritable(const fs::path& path) : path_(path) {
    if (::geteuid() != 0) {
      made_ = ::chmod(path_.c_str(), fs::is_directory(path_) ? 0555 : 0444) == 0;
      if (!made_) why_not_ = std::string("chmod failed: ") + std::strerror(errno);
    } else {
      made_ = SetImmutable(true);
      if (!made_) why_not_ = std::string("running as root and chattr +i failed: ") + error_;
    }
  }
  ~Unwritable() {
    if (!made_) return;
    if (::geteuid() != 0) {
      ::chmod(path_.c_str(), 0755);
    } else {
      SetImmutable(false);
    }
  }
  Unwritable(const Unwritable&) = delete;
  Unwritable& operator=(const Unwritable&) = delete;

  bool made() const { return made_; }
  const std::string& why_not() const { return why_not_; }

 private:
  bool SetImmutable(bool on) {
    const int fd = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC);
    int flags = 0;
    bool done = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
    flags = on ? (flags | FS_IMMUTABLE_FL) : (flags & ~FS_IMMUTABLE_FL);
    done = done && ::ioctl(fd, FS_IOC_SETFLAGS, &flags) == 0;
    if (!done) error_ = std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return done;
  }

  fs::path path_;
  bool made_ = false;
  std::string why_not_;
  std::string error_;
};

class OutputFilesTest : public ::testing::Test {
 protected:
  test_support::TempCurrentDirectory directory_;
  Numbers raised_;
  ReportingFiles files_{[this](int number) { raised_.push_back(number); }};
};

// What a throwing error callback throws.
struct Raised {
  int number;
};

// The number an operation raised through a throwing callback, 0 when it raised none.
int RaisedBy(const std::function<void()>& operation) {
  try {
    operation();
  } catch (const Raised& raised) {
    return raised.number;
  }
  return 0;
}

TEST_F(OutputFilesTest, WritesExactlyTheTextAndLineEnds) {
  struct Piece {
    std::string text;
    bool line_end;
  };
  struct Case {
    const char* what;
    std::vector<Piece> pieces;
    std::string bytes;
  };
  const std::string long_text(1030, 'x');
  std::string hundreds;
  for (int i = 0; i < 12; ++i) hundreds += std::string(99, static_cast<char>('a' + i)) + "\r\n";
  std::vector<Piece> hundred_pieces;
  hundred_pieces.reserve(12);
  for (int i = 0; i < 12; ++i)
    hundred_pieces.push_back({std::string(99, static_cast<char>('a' + i)), true});
  const std::vector<Case> cases = {
      {"one letter and a line end", {{"a", true}}, "a\r\n"},
      {"nothing written", {}, ""},
      {"a line end alone", {{"", true}}, "\r\n"},
      {"pieces without line ends", {{"Net ", false}, {"Application", false}}, "Net Application"},
      {"513 bytes", {{std::string(513, 'y'), false}}, std::string(513, 'y')},
      {"a line longer than two buffers", {{long_text, true}}, long_text + "\r\n"},
      {"line ends across buffer boundaries", hundred_pieces, hundreds},
      {"code page 437 bytes as they are", {{"\xC9\xCD\xBB\x1A", true}}, "\xC9\xCD\xBB\x1A\r\n"},
  };
  for (const Case& c : cases) {
    files_.Open(1, "Smith.APP");
    for (const Piece& piece : c.pieces) files_.Write(1, piece.text, piece.line_end);
    files_.Close(1);
    EXPECT_EQ(raised_, Numbers{}) << c.what;
    const std::map<std::string, std::string> expected = {{"SMITH.APP", c.bytes}};
    EXPECT_EQ(Entries("."), expected) << c.what;
  }
}

// The contents of the one unnamed file this process has open in the current directory (an
// O_TMPFILE file shows in /proc as "<directory>/#<inode> (deleted)"), nullopt if none.
std::optional<std::string> UnnamedFileContents() {
  const std::string directory = fs::current_path().string() + "/#";
  for (const auto& entry : fs::directory_iterator("/proc/self/fd")) {
    std::error_code error;
    const std::string target = fs::read_symlink(entry.path(), error).string();
    if (!error && target.rfind(directory, 0) == 0) return ReadFileBytes(entry.path());
  }
  return std::nullopt;
}

// Full buffers go to the new file, which has no name until Close; where the file system
// refuses unnamed files it has a hidden name beside the old file from the start.
TEST_F(OutputFilesTest, FullBuffersGoToTheNewFileUntilClosePutsItInPlace) {
  for (const NewFiles how : {NewFiles::kUnnamedWhereAllowed, NewFiles::kNamed}) {
    const bool named = how == NewFiles::kNamed;
    SCOPED_TRACE(named ? "named" : "unnamed");
    ReportingFiles files{[this](int number) { raised_.push_back(number); }, how};
    WriteBytes("SMITH.APP", "the earlier application\r\n");
    // What the new file holds so far, wherever it is; nullopt once there is none.
    const auto written = [named]() -> std::optional<std::string> {
      if (!named) return UnnamedFileContents();
      for (const auto& [name, bytes] : Entries(".")) {
        if (name.starts_with(".SMITH.APP.kelvor-")) return bytes;
      }
      return std::nullopt;
    };
    files.Open(1, "SMITH.APP");
    files.Write(1, std::string(600, 'a'), false);

    std::map<std::string, std::string> entries = Entries(".");
    EXPECT_EQ(entries["SMITH.APP"], "the earlier application\r\n");
    EXPECT_EQ(entries.size(), named ? 2u : 1u) << "the names before Close";
    EXPECT_EQ(written(), std::string(512, 'a'));

    files.Write(1, std::string(424, 'b'), false);
    EXPECT_EQ(written(), std::string(600, 'a') + std::string(424, 'b'));
    files.Close(1);
    const std::map<std::string, std::string> expected = {
        {"SMITH.APP", std::string(600, 'a') + std::string(424, 'b')}};
    EXPECT_EQ(Entries("."), expected);
    EXPECT_EQ(written(), std::nullopt);
    EXPECT_EQ(raised_, Numbers{});
  }
}

// Each name that appears in the current directory, in order, from the watch's start (inotify:
// the kernel notes each one as it happens, so nothing needs waiting for).
class NamesThatAppear {
 public:
  NamesThatAppear() : fd_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    EXPECT_GE(::inotify_add_watch(fd_, ".", IN_CREATE | IN_MOVED_TO), 0) << std::strerror(errno);
  }
  ~NamesThatAppear() { ::close(fd_); }
  NamesThatAppear(const NamesThatAppear&) = delete;
  NamesThatAppear& operator=(const NamesThatAppear&) = delete;

  // The names that appeared since the last call, a hidden name's random letters as "XXXXXX".
  std::vector<std::string> Take() {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[4096];
    for (ssize_t count; (count = ::read(fd_, buffer, sizeof buffer)) > 0;) {
      for (ssize_t at = 0; at < count;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        std::string name = event->name;
        if (const std::size_t marker = name.find("kelvor-"); marker != std::string::npos) {
          name.replace(marker + 7, std::string::npos, "XXXXXX");
        }
        names.push_back(name);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      }
    }
    return names;
  }

 private:
  int fd_;
};

// A new file has no name until Close; a new name is the only one it ever has, a replacement
// has its hidden name only from the link to the rename.
TEST_F(OutputFilesTest, TheFileIsNamedOnlyAtClose) {
  NamesThatAppear appearing;
  files_.Open(1, "SMITH.APP");
  files_.Write(1, std::string(1500, 'a'), true);
  EXPECT_EQ(appearing.Take(), std::vector<std::string>{}) << "before Close";
  files_.Close(1);
  EXPECT_EQ(appearing.Take(), std::vector<std::string>{"SMITH.APP"}) << "a new name";

  files_.Open(1, "SMITH.APP");
  files_.Write(1, std::string(1500, 'b'), true);
  EXPECT_EQ(appearing.Take(), std::vector<std::string>{}) << "before Close";
  files_.Close(1);
  const std::vector<std::string> replaced = {".SMITH.APP.kelvor-XXXXXX", "SMITH.APP"};
  EXPECT_EQ(appearing.Take(), replaced) << "replacing";
  EXPECT_EQ(raised_, Numbers{});
}

// The replacement keeps who may read the file, from the moment it exists (a hidden name could
// be opened while it is written), and its owner and group where the process may give them.
TEST_F(OutputFilesTest, AReplacedFileKeepsItsPermissionsAndOwner) {
  // Root may give any owner; anyone else keeps their own.
  const bool may_give_owner = ::geteuid() == 0;
  const uid_t owner = may_give_owner ? 4321 : ::geteuid();
  const gid_t group = may_give_owner ? 8765 : ::getegid();
  const auto mode_of = [](const std::string& name) {
    struct stat status {};
    return ::stat(name.c_str(), &status) == 0 ? status.st_mode & 07777 : ~0u;
  };
  for (const NewFiles how : {NewFiles::kUnnamedWhereAllowed, NewFiles::kNamed}) {
    ReportingFiles files{[this](int number) { raised_.push_back(number); }, how};
    for (const mode_t mode : {0600u, 0640u, 0660u, 0606u}) {
      const std::string what =
          std::string(how == NewFiles::kNamed ? "named " : "unnamed ") + std::to_string(mode);
      WriteBytes("SMITH.APP", "private\r\n");
      ASSERT_EQ(::chmod("SMITH.APP", mode), 0);
      ASSERT_EQ(::chown("SMITH.APP", owner, group), 0);
      files.Open(1, "SMITH.APP");
      files.Write(1, "new", true);
      for (const auto& [name, text] : Entries(".")) {
        if (name != "SMITH.APP") {
          EXPECT_EQ(mode_of(name), mode) << what << " while written";
        }
      }
      files.Close(1);
      struct stat status {};
      ASSERT_EQ(::stat("SMITH.APP", &status), 0);
      EXPECT_EQ(status.st_mode & 07777, mode) << what;
      EXPECT_EQ(status.st_uid, owner) << what;
      EXPECT_EQ(status.st_gid, group) << what;
      EXPECT_EQ(ReadFileBytes("SMITH.APP"), "new\r\n");
    }
  }
  EXPECT_EQ(raised_, Numbers{});
}

// Atomic replacement makes a new file: a hard link to the old one keeps the old text.
TEST_F(OutputFilesTest, AHardLinkToTheOldFileKeepsTheOldText) {
  WriteBytes("SMITH.APP", "old\r\n");
  ASSERT_EQ(::link("SMITH.APP", "COPY.APP"), 0);
  files_.Open(1, "SMITH.APP");
  files_.Write(1, "new", true);
  files_.Close(1);
  const std::map<std::string, std::string> expected = {{"COPY.APP", "old\r\n"},
                                                       {"SMITH.APP", "new\r\n"}};
  EXPECT_EQ(Entries("."), expected);
}

// A hidden name of the file's own pattern that a killed run left is removed by the next write
// of that file once it is a minute old; anything else stays.
TEST_F(OutputFilesTest, AWriteRemovesItsOwnOldLeftovers) {
  const auto age = [](const char* name, int seconds) {
    const timespec then[2] = {{::time(nullptr) - seconds, 0}, {::time(nullptr) - seconds, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, name, then, 0), 0);
  };
  WriteBytes(".SMITH.APP.kelvor-AbC123", "killed an hour ago");
  age(".SMITH.APP.kelvor-AbC123", 3600);
  WriteBytes(".SMITH.APP.kelvor-Young1", "another run, about to be renamed");
  age(".SMITH.APP.kelvor-Young1", 10);
  WriteBytes(".JONES.APP.kelvor-AbC123", "another file's");
  age(".JONES.APP.kelvor-AbC123", 3600);
  WriteBytes(".SMITH.APP.kelvor-TooLong7", "not of the pattern");
  age(".SMITH.APP.kelvor-TooLong7", 3600);
  files_.Open(1, "SMITH.APP");
  files_.Write(1, "new", true);
  files_.Close(1);
  const std::map<std::string, std::string> expected = {
      {".JONES.APP.kelvor-AbC123", "another file's"},
      {".SMITH.APP.kelvor-TooLong7", "not of the pattern"},
      {".SMITH.APP.kelvor-Young1", "another run, about to be renamed"},
      {"SMITH.APP", "new\r\n"}};
  EXPECT_EQ(Entries("."), expected);
  EXPECT_EQ(raised_, Numbers{});
}

// The file size limit (ulimit -f): with SIGXFSZ ignored, as the program has it, the write
// fails with EFBIG, which is a full disk; the earlier file stays and nothing is left.
TEST_F(OutputFilesTest, TheFileSizeLimitIsADiskFull) {
  struct Restore {
    rlimit limit{};
    sighandler_t handler = SIG_DFL;
    ~Restore() {
      ::setrlimit(RLIMIT_FSIZE, &limit);
      ::signal(SIGXFSZ, handler);
    }
  } restore;
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &restore.limit), 0);
  WriteBytes("SMITH.APP", "the earlier application\r\n");
  restore.handler = ::signal(SIGXFSZ, SIG_IGN);
  rlimit small = restore.limit;
  small.rlim_cur = 700;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
  for (const NewFiles how : {NewFiles::kUnnamedWhereAllowed, NewFiles::kNamed}) {
    raised_.clear();
    ReportingFiles files{[this](int number) { raised_.push_back(number); }, how};
    files.Open(1, "SMITH.APP");
    files.Write(1, std::string(1024, 'x'), true);
    files.Close(1);
    EXPECT_EQ(raised_, Numbers{61});
    const std::map<std::string, std::string> expected = {
        {"SMITH.APP", "the earlier application\r\n"}};
    EXPECT_EQ(Entries("."), expected);
  }
}

TEST_F(OutputFilesTest, ReplacingLeavesNothingOfTheEarlierFile) {
  WriteBytes("SMITH.APP", std::string(5000, 'o'));
  files_.Open(1, "SMITH.APP");
  files_.Close(1);
  EXPECT_EQ(ReadFileBytes("SMITH.APP"), "");

  files_.Open(1, "smith.app");
  files_.Write(1, "first", true);
  files_.Close(1);
  files_.Open(1, "Smith.App");
  files_.Write(1, "second", true);
  files_.Close(1);
  const std::map<std::string, std::string> expected = {{"SMITH.APP", "second\r\n"}};
  EXPECT_EQ(Entries("."), expected);
  EXPECT_EQ(raised_, Numbers{});
}

TEST_F(OutputFilesTest, NewFileTakesTheModeTheUmaskGives) {
  for (const NewFiles how : {NewFiles::kUnnamedWhereAllowed, NewFiles::kNamed}) {
    ReportingFiles files{[this](int number) { raised_.push_back(number); }, how};
    ::unlink("SMITH.APP");
    const mode_t previous = ::umask(027);
    files.Open(1, "SMITH.APP");
    files.Close(1);
    ::umask(previous);
    struct stat status {};
    ASSERT_EQ(::stat("SMITH.APP", &status), 0);
    EXPECT_EQ(status.st_mode & 07777, 0640u) << (how == NewFiles::kNamed ? "named" : "unnamed");
  }
  EXPECT_EQ(raised_, Numbers{});
}

TEST_F(OutputFilesTest, HostNamesComeFromTheNameChecks) {
  files_.Open(1, "Ren\x82.app");
  files_.Close(1);
  // 125 letters of two UTF-8 bytes each: the name fits the file system, the hidden name
  // beside it would not, and a shorter one is used.
  const std::string long_name = std::string(125, '\x82') + ".APP";
  files_.Open(2, long_name);
  files_.Write(2, "long", false);
  files_.Close(2);
  EXPECT_EQ(raised_, Numbers{});
  std::string long_host_name;
  for (int i = 0; i < 125; ++i) long_host_name += "\xC3\x89";
  long_host_name += ".APP";
  const std::map<std::string, std::string> expected = {{"REN\xC3\x89.APP", ""},
                                                       {long_host_name, "long"}};
  EXPECT_EQ(Entries("."), expected);

  // Refusals by the checks, and a name too long for the file system.
  for (const auto& [name, number] : std::vector<std::pair<std::string, int>>{
           {"", 52}, {".APP", 64}, {"../X", 64}, {"C:X", 68}, {std::string(129, '\x82'), 64}}) {
    raised_.clear();
    files_.Open(1, name);
    files_.Write(1, "x", true);
    EXPECT_EQ(raised_, (Numbers{number, 52})) << name;
  }
  EXPECT_EQ(Entries("."), expected);
}

TEST_F(OutputFilesTest, ChannelNumbersAndNamesInUse) {
  for (int channel : {0, -1, 256}) {
    raised_.clear();
    files_.Open(channel, "A");
    files_.Write(channel, "x", true);
    files_.Close(channel);
    EXPECT_EQ(raised_, (Numbers{52, 52, 52})) << channel;
  }
  raised_.clear();
  files_.Write(7, "x", true);
  files_.Close(7);  // not open: nothing
  EXPECT_EQ(raised_, Numbers{52});

  raised_.clear();
  files_.Open(255, "A");
  files_.Open(255, "B");  // the channel is in use
  files_.Open(2, "a");    // the name is open on channel 255
  files_.Write(255, "kept", true);
  files_.Close(255);
  EXPECT_EQ(raised_, (Numbers{55, 55}));
  const std::map<std::string, std::string> expected = {{"A", "kept\r\n"}};
  EXPECT_EQ(Entries("."), expected);
}

TEST_F(OutputFilesTest, OnlyARegularFileIsReplaced) {
  fs::create_directory("DIR.APP");
  WriteBytes("DIR.APP/INSIDE", "kept");
  ASSERT_EQ(::mkfifo("FIFO.APP", 0644), 0);
  WriteBytes("TARGET", "target bytes");
  fs::create_symlink("TARGET", "LINK.APP");
  fs::create_symlink("MISSING", "DANGLING.APP");
  const auto before = Entries(".");

  for (const char* name : {"DIR.APP", "FIFO.APP", "LINK.APP", "DANGLING.APP"}) {
    raised_.clear();
    auto opening = std::async(std::launch::async, [&] { files_.Open(1, name); });
    if (opening.wait_for(std::chrono::seconds(10)) != std::future_status::ready) {
      // Opening the FIFO blocked: give it a reader so that the test ends instead of hanging.
      const int reader = ::open("FIFO.APP", O_RDONLY | O_NONBLOCK);
      opening.wait();
      files_.CloseAll(false);
      ::close(reader);
      FAIL() << "opening " << name << " blocked";
    }
    files_.Write(1, "x", true);
    files_.Close(1);
    EXPECT_EQ(raised_, (Numbers{75, 52})) << name;
  }
  EXPECT_EQ(Entries("."), before);
  EXPECT_EQ(Entries("DIR.APP"), (std::map<std::string, std::string>{{"INSIDE", "kept"}}));
}

TEST_F(OutputFilesTest, AFileWeMayNotWriteIsNotReplaced) {
  WriteBytes("SMITH.APP", "the earlier application\r\n");
  Unwritable locked("SMITH.APP");
  if (!locked.made()) GTEST_SKIP() << locked.why_not();
  const auto before = Entries(".");
  files_.Open(1, "SMITH.APP");
  files_.Write(1, "x", true);
  EXPECT_EQ(raised_, (Numbers{75, 52}));
  EXPECT_EQ(Entries("."), before);
}

TEST_F(OutputFilesTest, ADirectoryWeMayNotWriteGetsNoFile) {
  fs::create_directory("LOCKED");
  WriteBytes("LOCKED/SMITH.APP", "the earlier application\r\n");
  Unwritable locked("LOCKED");
  if (!locked.made()) GTEST_SKIP() << locked.why_not();
  const auto before = Entries("LOCKED");
  {
    EnteredDirectory inside("LOCKED");
    files_.Open(1, "SMITH.APP");
    files_.Open(2, "NEW.APP");
  }
  EXPECT_EQ(raised_, (Numbers{75, 75}));
  EXPECT_EQ(Entries("LOCKED"), before);
}

TEST_F(OutputFilesTest, ARemovedCurrentDirectoryIsPathNotFound) {
  fs::create_directory("GONE");
  {
    EnteredDirectory inside("GONE");
    ASSERT_EQ(::rmdir((fs::path(directory_.path()) / "GONE").c_str()), 0);
    files_.Open(1, "SMITH.APP");
  }
  files_.Write(1, "x", true);
  EXPECT_EQ(raised_, (Numbers{76, 52}));
  EXPECT_EQ(Entries("."), (std::map<std::string, std::string>{}));
}

TEST_F(OutputFilesTest, NoFreeFileDescriptorIsTooManyFilesAndLeavesNothingOpen) {
  // The sanitizer checks a virtual call once per type, with a pipe of its own: done here,
  // while descriptors are free.
  files_.CloseAll(false);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
  rlimit low = saved;
  low.rlim_cur = std::min<rlim_t>(64, saved.rlim_cur);
  ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
  std::vector<int> taken;
  for (int fd; (fd = ::open("/dev/null", O_RDONLY | O_CLOEXEC)) >= 0;) taken.push_back(fd);
  ASSERT_FALSE(taken.empty());
  // One free: the directory can be opened, the new file then cannot.
  ::close(taken.back());
  taken.pop_back();

  files_.Open(1, "SMITH.APP");
  const int free_again = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
  EXPECT_GE(free_again, 0) << "the failed open kept a descriptor";

  if (free_again >= 0) ::close(free_again);
  for (int fd : taken) ::close(fd);
  ::setrlimit(RLIMIT_NOFILE, &saved);
  EXPECT_EQ(raised_, Numbers{67});
  EXPECT_EQ(Entries("."), (std::map<std::string, std::string>{}));
}

TEST_F(OutputFilesTest, CloseAllWithoutCommitLeavesWhatWasThere) {
  WriteBytes("SMITH.APP", "the earlier application\r\n");
  const auto before = Entries(".");
  files_.Open(1, "SMITH.APP");
  files_.Open(2, "JONES.APP");
  files_.Write(1, std::string(1500, 'a'), true);
  files_.Write(2, "b", true);
  files_.CloseAll(false);
  EXPECT_EQ(Entries("."), before);

  {
    ReportingFiles dropped([this](int number) { raised_.push_back(number); });
    dropped.Open(3, "SMITH.APP");
    dropped.Write(3, std::string(1500, 'c'), true);
  }
  EXPECT_EQ(Entries("."), before);

  files_.Open(1, "SMITH.APP");
  files_.Open(2, "JONES.APP");
  files_.Write(1, "a", true);
  files_.Write(2, "b", true);
  files_.CloseAll(true);
  const std::map<std::string, std::string> committed = {{"JONES.APP", "b\r\n"},
                                                        {"SMITH.APP", "a\r\n"}};
  EXPECT_EQ(Entries("."), committed);
  EXPECT_EQ(raised_, Numbers{});
}

TEST_F(OutputFilesTest, ACallbackThatThrowsFindsTheChannelsInTheirFinalState) {
  {
    ReportingFiles files([](int number) { throw Raised{number}; });
    EXPECT_EQ(RaisedBy([&] { files.Open(1, ""); }), 52);
    EXPECT_EQ(RaisedBy([&] { files.Open(1, "A"); }), 0);
    EXPECT_EQ(RaisedBy([&] { files.Open(1, "B"); }), 55);
    EXPECT_EQ(RaisedBy([&] { files.Open(2, "a"); }), 55);
    EXPECT_EQ(RaisedBy([&] { files.Write(2, "x", true); }), 52);
    EXPECT_EQ(RaisedBy([&] { files.Write(1, "x", true); }), 0);
    EXPECT_EQ(RaisedBy([&] { files.Close(1); }), 0);
    EXPECT_EQ(RaisedBy([&] { files.Open(2, "B"); }), 0);
    EXPECT_EQ(RaisedBy([&] { files.Write(2, "y", true); }), 0);
  }
  EXPECT_EQ(Entries("."), (std::map<std::string, std::string>{{"A", "x\r\n"}}));
}

class FullDiskTest : public OutputFilesTest {
 protected:
  void SetUp() override {
    if (!disk_.mounted()) GTEST_SKIP() << disk_.why_not();
    inside_.emplace(fs::path(directory_.path()) / "DISK");
    WriteBytes("SMITH.APP", "the earlier application\r\n");
  }
  void TearDown() override { inside_.reset(); }

  void ExpectEarlierFileAlone() {
    EXPECT_EQ(Names("."), (std::set<std::string>{"FILLER", "SMITH.APP"}));
    EXPECT_EQ(ReadFileBytes("SMITH.APP"), "the earlier application\r\n");
  }

  ScratchTmpfs disk_{fs::path(directory_.path()) / "DISK", "size=64k"};
  std::optional<EnteredDirectory> inside_;
};

TEST_F(FullDiskTest, AWriteThatDoesNotFitIsDiskFullAndFreesTheChannel) {
  struct Moment {
    const char* what;
    std::size_t bytes;
    bool close;
  };
  FillDisk("FILLER");
  for (const Moment& moment : {Moment{"a full buffer written out", 600, false},
                               Moment{"the last buffer written out by Close", 3, true}}) {
    raised_.clear();
    files_.Open(1, "Smith.APP");
    EXPECT_EQ(raised_, Numbers{}) << moment.what;
    files_.Write(1, std::string(moment.bytes, 'a'), false);
    if (moment.close) files_.Close(1);
    EXPECT_EQ(raised_, Numbers{61}) << moment.what;
    files_.Write(1, "b", true);
    files_.Close(1);
    EXPECT_EQ(raised_, (Numbers{61, 52})) << moment.what;
    ExpectEarlierFileAlone();
  }
}

TEST_F(FullDiskTest, AThrowingCallbackOnAFullDiskLeavesNothingBehind) {
  {
    ReportingFiles files([](int number) { throw Raised{number}; });
    files.Open(1, "SMITH.APP");
    files.Open(2, "JONES.APP");
    files.Write(1, "a", true);
    files.Write(2, "b", true);
    FillDisk("FILLER");
    EXPECT_EQ(RaisedBy([&] { files.Write(1, std::string(600, 'a'), true); }), 61);
    EXPECT_EQ(RaisedBy([&] { files.Write(1, "a", true); }), 52);
    // The normal end stops at the first failure; the rest goes with the destructor.
    files.Open(3, "BROWN.APP");
    files.Write(3, "c", true);
    EXPECT_EQ(RaisedBy([&] { files.CloseAll(true); }), 61);
  }
  ExpectEarlierFileAlone();
}

TEST_F(OutputFilesTest, AReadOnlyFileSystemIsPermissionDenied) {
  ScratchTmpfs disk(fs::path(directory_.path()) / "DISK", "size=64k");
  if (!disk.mounted()) GTEST_SKIP() << disk.why_not();
  WriteBytes("DISK/SMITH.APP", "the earlier application\r\n");
  ASSERT_TRUE(disk.MakeReadOnly()) << std::strerror(errno);
  {
    EnteredDirectory inside("DISK");
    files_.Open(1, "SMITH.APP");
    files_.Open(2, "NEW.APP");
  }
  EXPECT_EQ(raised_, (Numbers{70, 70}));
  EXPECT_EQ(Entries("DISK"),
            (std::map<std::string, std::string>{{"SMITH.APP", "the earlier application\r\n"}}));
}

// Each failure says why in words, for the line after the program's end: the file by its path
// and the system's words, or the rule the name or the channel broke.
TEST_F(OutputFilesTest, EachFailureSaysItsCause) {
  const std::string here = fs::current_path().string();
  fs::create_directory("TAKEN.APP");
  struct Case {
    std::function<std::optional<console::RaisedError>(OutputFiles&)> operation;
    int error;
    std::string cause;
  };
  const std::vector<Case> cases{
      {[](OutputFiles& f) { return f.Open(1, ""); }, 52, "no file name was given"},
      {[](OutputFiles& f) { return f.Open(1, "A+B.APP"); }, 64,
       "'A+B.APP' is no file name the program may write (a character or dot it may not "
       "have, or too long)"},
      {[](OutputFiles& f) { return f.Open(1, "C:SMITH.APP"); }, 68,
       "'C:SMITH.APP' names a drive, and there are no drives here"},
      {[](OutputFiles& f) { return f.Open(0, "SMITH.APP"); }, 52, "there is no channel 0"},
      {[](OutputFiles& f) { return f.Write(2, "x", true); }, 52, "channel 2 is not open"},
      {[](OutputFiles& f) { return f.Open(1, "taken.app"); }, 75,
       "cannot create " + here +
           "/TAKEN.APP: the name is taken by something that is not a regular file"},
      {[](OutputFiles& f) {
         EXPECT_FALSE(f.Open(1, "SMITH.APP").has_value());
         return f.Open(1, "JONES.APP");
       },
       55, "channel 1 is already open"},
      {[](OutputFiles& f) {
         EXPECT_FALSE(f.Open(1, "SMITH.APP").has_value());
         return f.Open(2, "smith.app");
       },
       55, "cannot create " + here + "/SMITH.APP: it is open on channel 1"},
  };
  for (const Case& c : cases) {
    OutputFiles files;
    const std::optional<console::RaisedError> failure = c.operation(files);
    ASSERT_TRUE(failure.has_value()) << c.cause;
    EXPECT_EQ(console::ErrorNumber(failure->code), c.error) << c.cause;
    EXPECT_EQ(failure->cause, c.cause);
  }
}

TEST(FileErrorTest, ErrnoValuesByStep) {
  struct Case {
    int error_code;
    FileStep step;
    int number;
  };
  const std::vector<Case> cases = {
      {ENOENT, FileStep::kOpen, 76},  {ENOTDIR, FileStep::kOpen, 76},
      {EACCES, FileStep::kOpen, 75},  {EPERM, FileStep::kOpen, 75},
      {EROFS, FileStep::kOpen, 70},   {EROFS, FileStep::kWrite, 70},
      {EMFILE, FileStep::kOpen, 67},  {ENFILE, FileStep::kOpen, 67},
      {ENOSPC, FileStep::kOpen, 67},  {ENOSPC, FileStep::kWrite, 61},
      {EDQUOT, FileStep::kWrite, 61}, {ENAMETOOLONG, FileStep::kOpen, 64},
      {EIO, FileStep::kWrite, 57},    {EIO, FileStep::kOpen, 67},
      {EXDEV, FileStep::kOpen, 67},   {EXDEV, FileStep::kWrite, 57},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(console::ErrorNumber(FileError(c.error_code, c.step)), c.number)
        << std::strerror(c.error_code) << (c.step == FileStep::kOpen ? " opening" : " writing");
  }
  // 25 and 27 make the handler ask about the printer: no file failure may give them.
  for (int error_code = 0; error_code < 140; ++error_code) {
    for (FileStep step : {FileStep::kOpen, FileStep::kWrite}) {
      const int number = console::ErrorNumber(FileError(error_code, step));
      EXPECT_TRUE(number != 25 && number != 27) << std::strerror(error_code);
    }
  }
}

}  // namespace
}  // namespace kelvor::devices
