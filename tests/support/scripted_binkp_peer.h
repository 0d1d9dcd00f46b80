#pragma once

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kelvor::test_support {

// A binkp answerer on 127.0.0.1 that plays one part, for the ends a real node is hard to
// bring to. It takes one connection, in a thread of its own, and keeps the frames it got.
class ScriptedBinkpPeer {
 public:
  enum class Part {
    kSilent,             // takes the connection and never says a thing
    kBusy,               // a system line, then M_BSY
    kRefuses,            // its address, then M_ERR
    kSkipsOurFile,       // the whole handshake, then M_SKIP for the first file offered
    kDropsMidFile,       // the whole handshake, then closes when a file starts
    kNeverTakes,         // the whole handshake, reads the files, never says it got them
    kWrongAddress,       // presents another node's address
    kOffersAFile,        // the handshake, offers a file of its own, takes ours, ends the batch
    kFloodsSystemLines,  // its address, then system lines without pause, never accepting
    kFloodsData,         // the handshake, then data frames without pause once a file starts
    kSlow,               // every answer as it should be, each kSlowAnswer late
    kDropsBeforeItsEnd,  // takes every file, then closes when our batch ends, without its own
    kSkipsTheSecond,     // takes the first file, M_SKIP for the second, ends the batch
  };

  // How late the Slow part gives each answer.
  static constexpr std::chrono::milliseconds kSlowAnswer{400};
  // How long a flood goes on at most (then the peer closes).
  static constexpr std::chrono::seconds kFloodFor{10};

  // The address the peer presents (but for WrongAddress).
  static constexpr const char* kAddress = "1:3941/17";

  explicit ScriptedBinkpPeer(Part part);
  ~ScriptedBinkpPeer();
  ScriptedBinkpPeer(const ScriptedBinkpPeer&) = delete;
  ScriptedBinkpPeer& operator=(const ScriptedBinkpPeer&) = delete;

  std::string endpoint() const { return "127.0.0.1:" + std::to_string(port_); }
  // The commands it got, each as "number argument" ("2 -"); data frames as "data N".
  std::vector<std::string> Received() const;

 private:
  void Serve();
  void Play(int fd);

  Part part_;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  mutable std::mutex mutex_;
  std::vector<std::string> received_;
  std::thread thread_;
};

// A TCP port on 127.0.0.1 that is bound but takes no connection: connecting is refused.
class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;
  std::string endpoint() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int fd_ = -1;
  int port_ = 0;
};

// A TCP port on 127.0.0.1 that never answers a connection: it listens with a queue of one
// that a connection of its own fills, so the kernel drops every further SYN, as a host that
// is down or behind a firewall would.
class UnansweringPort {
 public:
  UnansweringPort();
  ~UnansweringPort();
  UnansweringPort(const UnansweringPort&) = delete;
  UnansweringPort& operator=(const UnansweringPort&) = delete;
  std::string endpoint() const { return "127.0.0.1:" + std::to_string(port_); }

 private:
  int listen_fd_ = -1;
  int filler_fd_ = -1;
  int port_ = 0;
};

}  // namespace kelvor::test_support
