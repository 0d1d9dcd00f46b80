#include "support/crashmail_tosser.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <stdexcept>

#include "support/temp_directory.h"

namespace kelvor::test_support {
namespace {

namespace fs = std::filesystem;

constexpr char kCrashmail[] = "/usr/bin/crashmail";
// The stored message's header: three names, the date, then sixteen-bit words.
constexpr std::size_t kHeaderBytes = 190;

int WordAt(const std::string& bytes, std::size_t offset) {
  return static_cast<unsigned char>(bytes[offset]) |
         (static_cast<unsigned char>(bytes[offset + 1]) << 8);
}

std::string TextAt(const std::string& bytes, std::size_t offset, std::size_t room) {
  const std::string field = bytes.substr(offset, room);
  return field.substr(0, field.find('\0'));
}

StoredNetmail ReadStored(const std::string& bytes) {
  if (bytes.size() < kHeaderBytes) throw std::runtime_error("a stored message too short");
  StoredNetmail message;
  message.from_name = TextAt(bytes, 0, 36);
  message.to_name = TextAt(bytes, 36, 36);
  message.subject = TextAt(bytes, 72, 72);
  message.date = TextAt(bytes, 144, 20);
  message.dest_node = WordAt(bytes, 166);
  message.orig_node = WordAt(bytes, 168);
  message.orig_net = WordAt(bytes, 172);
  message.dest_net = WordAt(bytes, 174);
  message.dest_zone = WordAt(bytes, 176);
  message.orig_zone = WordAt(bytes, 178);
  message.dest_point = WordAt(bytes, 180);
  message.orig_point = WordAt(bytes, 182);
  message.attributes = WordAt(bytes, 186);
  message.text = TextAt(bytes, kHeaderBytes, std::string::npos);
  return message;
}

int MessageNumber(const fs::path& path) {
  return std::stoi(path.stem().string());
}

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

TossResult TossWithCrashmail(const std::string& packet, const std::string& packet_name,
                             const std::string& aka) {
  TempDirectory directory;
  const std::string& root = directory.path();
  // The shipped settings, with the test's folder in place of /var/spool/ftn and
  // /var/log/crashmail, and the node's address in place of the example's.
  std::string settings_text = ReadFileBytes(KELVOR_CRASHMAIL_EXAMPLE);
  if (settings_text.empty()) throw std::runtime_error("cannot read " KELVOR_CRASHMAIL_EXAMPLE);
  ReplaceAll(settings_text, "/var/spool/ftn", root);
  ReplaceAll(settings_text, "/var/log/crashmail", root + "/log");
  ReplaceAll(settings_text, "1:3941/17", aka);
  for (const char* folder : {"inb-nonsecure", "outb", "crashmail", "crashmail/temp",
                             "crashmail/packets", "netmail", "bad", "log"}) {
    fs::create_directory(root + "/" + folder);
  }
  std::ofstream(root + "/inb-nonsecure/" + packet_name, std::ios::binary) << packet;
  const std::string prefs = root + "/crashmail.prefs";
  std::ofstream(prefs) << settings_text;
  std::string program = kCrashmail;
  std::string settings = "SETTINGS";
  std::string settings_file = prefs;
  std::string toss = "TOSS";
  char* argv[] = {program.data(), settings.data(), settings_file.data(), toss.data(), nullptr};
  const std::string output = root + "/crashmail.out";
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT, 0644);
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t pid = -1;
  const int spawned = posix_spawn(&pid, kCrashmail, &actions, nullptr, argv, environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    throw std::runtime_error("cannot start crashmail (scripts/install-deps.sh --test)");
  }
  int status = 0;
  waitpid(pid, &status, 0);

  TossResult result;
  result.log = ReadFileBytes(root + "/log/crashmail.log") + ReadFileBytes(output);
  std::vector<fs::path> stored;
  for (const auto& entry : fs::directory_iterator(root + "/netmail")) {
    // 1.msg holds the area's high-water mark, not a message.
    if (entry.path().extension() == ".msg" && MessageNumber(entry.path()) > 1) {
      stored.push_back(entry.path());
    }
  }
  std::sort(stored.begin(), stored.end(), [](const fs::path& a, const fs::path& b) {
    return MessageNumber(a) < MessageNumber(b);
  });
  for (const fs::path& path : stored) result.netmail.push_back(ReadStored(ReadFileBytes(path)));
  for (const auto& entry : fs::directory_iterator(root + "/bad")) {
    result.bad.push_back(entry.path().filename().string());
  }
  return result;
}

}  // namespace kelvor::test_support
