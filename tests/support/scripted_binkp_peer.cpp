#include "support/scripted_binkp_peer.h"

#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>

#include "delivery/binkp_frame.h"
#include "support/loopback_socket.h"

namespace kelvor::test_support {
namespace {

using delivery::Command;
using delivery::CommandFrame;
using delivery::DataFrame;
using delivery::Frame;

// How long the peer stays for a client that says nothing more.
constexpr auto kPatience = std::chrono::seconds(60);

// The frames of one connection, read as they come; nullopt once the client is gone, the
// peer is stopping or its patience ran out.
class Frames {
 public:
  Frames(int fd, const std::atomic<bool>& stopping) : fd_(fd), stopping_(stopping) {}

  std::optional<Frame> Next() {
    const auto deadline = std::chrono::steady_clock::now() + kPatience;
    for (;;) {
      if (auto frame = reader_.Next()) return frame;
      if (stopping_ || std::chrono::steady_clock::now() > deadline) return std::nullopt;
      pollfd entry{fd_, POLLIN, 0};
      if (poll(&entry, 1, 100) <= 0) continue;
      char bytes[4096];
      const ssize_t got = read(fd_, bytes, sizeof bytes);
      if (got <= 0) return std::nullopt;
      reader_.Feed(std::string_view(bytes, static_cast<std::size_t>(got)));
    }
  }

 private:
  int fd_;
  const std::atomic<bool>& stopping_;
  delivery::FrameReader reader_;
};

void Say(int fd, const std::string& bytes) {
  std::string_view left = bytes;
  while (!left.empty()) {
    const ssize_t sent = send(fd, left.data(), left.size(), MSG_NOSIGNAL);
    if (sent <= 0) return;
    left.remove_prefix(static_cast<std::size_t>(sent));
  }
}

std::string Describe(const Frame& frame) {
  if (!frame.is_command) return "data " + std::to_string(frame.data.size());
  return std::to_string(frame.command) + " " + frame.data;
}

// "name size time" of an M_FILE's argument.
std::string FileOf(const std::string& argument) {
  const std::size_t last = argument.rfind(' ');
  return argument.substr(0, last);
}

using Part = ScriptedBinkpPeer::Part;

// One session of the part on a connection: every frame that comes is noted.
class PeerSession {
 public:
  PeerSession(int fd, Part part, const std::atomic<bool>& stopping,
              std::function<void(const Frame&)> note)
      : fd_(fd), part_(part), stopping_(stopping), frames_(fd, stopping), note_(std::move(note)) {}

  void Play() {
    if (PlayedAlone()) return;
    Answer(Hello() +
           CommandFrame(Command::kAdr, std::string(ScriptedBinkpPeer::kAddress) + "@fidonet"));
    if (part_ == Part::kFloodsSystemLines) return Flood(CommandFrame(Command::kNul, ""));
    if (!Until(Command::kPwd)) return;
    Answer(CommandFrame(Command::kOk, "non-secure"));
    if (part_ == Part::kOffersAFile) {
      Say(fd_, CommandFrame(Command::kFile, "ECHOLIST.TXT 11 1700000000 0") + DataFrame("hello") +
                   DataFrame(" world"));
    }
    TakeFiles();
  }

 private:
  static std::string Hello() {
    return CommandFrame(Command::kNul, "SYS Scripted Node") +
           CommandFrame(Command::kNul, "ZYZ Test Sysop");
  }

  std::optional<Frame> Next() {
    std::optional<Frame> frame = frames_.Next();
    if (frame) note_(*frame);
    return frame;
  }

  // Reads until a command of this kind has come; false when the client went first.
  bool Until(Command command) {
    while (const auto frame = Next()) {
      if (frame->Is(command)) return true;
    }
    return false;
  }

  // Sends the frame again and again, faster than the client can read such small frames, so
  // that its receive buffer never runs dry, until the client goes or kFloodFor is over.
  void Flood(const std::string& frame) {
    std::string burst;
    while (burst.size() < 65536) burst += frame;
    const timeval slice{.tv_sec = 0, .tv_usec = 100'000};  // to look at stopping_ between
    setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &slice, sizeof slice);
    const auto end = std::chrono::steady_clock::now() + ScriptedBinkpPeer::kFloodFor;
    std::size_t at = 0;  // where in the burst the stream goes on: frames are never cut
    while (!stopping_ && std::chrono::steady_clock::now() < end) {
      const ssize_t sent = send(fd_, burst.data() + at, burst.size() - at, MSG_NOSIGNAL);
      if (sent > 0) {
        at = (at + static_cast<std::size_t>(sent)) % burst.size();
      } else if (errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) {
        return;
      }
    }
  }

  // The Slow part's answers wait; every other part's go at once.
  void Answer(const std::string& bytes) {
    if (part_ == Part::kSlow) std::this_thread::sleep_for(ScriptedBinkpPeer::kSlowAnswer);
    Say(fd_, bytes);
  }

  // The parts that end before the handshake: true when this is one of them, played.
  bool PlayedAlone() {
    switch (part_) {
      case Part::kSilent:
        while (Next()) {
        }
        return true;
      case Part::kBusy:
        Say(fd_, Hello() + CommandFrame(Command::kBsy, "Too many sessions, call back later"));
        Until(Command::kAdr);
        return true;
      case Part::kRefuses:
        Say(fd_, Hello() + CommandFrame(Command::kAdr, ScriptedBinkpPeer::kAddress) +
                     CommandFrame(Command::kErr, "This node is closed for applications"));
        Until(Command::kAdr);
        return true;
      case Part::kWrongAddress:
        Say(fd_, Hello() + CommandFrame(Command::kAdr, "2:5020/1042@fidonet"));
        Until(Command::kPwd);
        return true;
      default:
        return false;
    }
  }

  // The client's files and the end of its batch.
  void TakeFiles() {
    int files = 0;
    while (const auto frame = Next()) {
      if (frame->Is(Command::kFile)) {
        ++files;
        if (part_ == Part::kFloodsData) return Flood(DataFrame("x"));
        if (part_ == Part::kSkipsOurFile || (part_ == Part::kSkipsTheSecond && files == 2)) {
          Say(fd_, CommandFrame(Command::kSkip, FileOf(frame->data)));
        } else if (part_ == Part::kDropsMidFile) {
          return;
        } else if (part_ != Part::kNeverTakes) {  // its data frames are read and dropped
          Take(FileOf(frame->data));
        }
      } else if (frame->Is(Command::kEob)) {
        if (part_ == Part::kDropsBeforeItsEnd) return;
        Answer(CommandFrame(Command::kEob, ""));
        return;
      }
    }
  }

  // Taken once its data is in: the data frames follow before the next command.
  void Take(const std::string& file) {
    std::optional<Frame> data;
    const std::size_t size =
        std::stoul(file.substr(file.find(' ') + 1, file.rfind(' ') - file.find(' ') - 1));
    std::size_t got = 0;
    while (got < size && (data = Next()) && !data->is_command) got += data->data.size();
    Answer(CommandFrame(Command::kGot, file));
  }

  int fd_;
  Part part_;
  const std::atomic<bool>& stopping_;
  Frames frames_;
  std::function<void(const Frame&)> note_;
};

}  // namespace

ScriptedBinkpPeer::ScriptedBinkpPeer(Part part) : part_(part) {
  listen_fd_ = BoundLoopbackSocket(port_);
  if (listen(listen_fd_, 1) != 0) throw std::runtime_error("cannot listen");
  thread_ = std::thread([this] { Serve(); });
}

ScriptedBinkpPeer::~ScriptedBinkpPeer() {
  stopping_ = true;
  thread_.join();
  close(listen_fd_);
}

std::vector<std::string> ScriptedBinkpPeer::Received() const {
  const std::lock_guard lock(mutex_);
  return received_;
}

void ScriptedBinkpPeer::Serve() {
  while (!stopping_) {
    pollfd entry{listen_fd_, POLLIN, 0};
    if (poll(&entry, 1, 100) <= 0) continue;
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    Play(fd);
    close(fd);
    return;
  }
}

void ScriptedBinkpPeer::Play(int fd) {
  PeerSession(fd, part_, stopping_, [this](const Frame& frame) {
    const std::lock_guard lock(mutex_);
    received_.push_back(Describe(frame));
  }).Play();
}

RefusingPort::RefusingPort() {
  fd_ = BoundLoopbackSocket(port_);
}

RefusingPort::~RefusingPort() {
  close(fd_);
}

UnansweringPort::UnansweringPort() {
  listen_fd_ = BoundLoopbackSocket(port_);
  if (listen(listen_fd_, 0) != 0) throw std::runtime_error("cannot listen");
  filler_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(static_cast<std::uint16_t>(port_));
  // A blocking connect: once it returns, the queue is full.
  if (connect(filler_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
    throw std::runtime_error("cannot fill the test port's queue");
  }
}

UnansweringPort::~UnansweringPort() {
  close(filler_fd_);
  close(listen_fd_);
}

}  // namespace kelvor::test_support
