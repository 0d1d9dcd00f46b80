#pragma once

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace kelvor::test_support {

// A real binkp node: Debian's binkd as a server only (binkd -s) on a free 127.0.0.1 port,
// with outbound, inbounds, temporary inbound and log of its own in a fresh temporary
// directory, logging everything it does. Its configuration is the example the coordinators'
// guide shows (examples/binkd.cfg), made this node's.
class BinkdNode {
 public:
  struct Options {
    std::string address = "1:3941/17";
    std::string system_name = "The Lantern Room BBS";
    std::string sysop = "Odile Brannstrom";
    // Nodes listed with a password: binkd then wants that password from them.
    std::map<std::string, std::string> passwords = {};
    // Where it listens: a loopback address, and a port (0: any free one).
    std::string host = "127.0.0.1";
    int port = 0;
  };

  // Starts binkd and waits (bounded) until it listens; throws std::runtime_error with its
  // log when it cannot.
  explicit BinkdNode(Options options);
  BinkdNode();
  ~BinkdNode();
  BinkdNode(const BinkdNode&) = delete;
  BinkdNode& operator=(const BinkdNode&) = delete;

  int port() const { return port_; }
  std::string endpoint() const { return options_.host + ":" + std::to_string(port_); }
  // Every file in the inbound for unlisted (non-secure) nodes, by name.
  std::map<std::string, std::string> NonSecureInbound() const;
  // The folder of the inbound for unlisted nodes, where applications land.
  std::string NonSecureInboundPath() const;
  // The names of everything in the secure and the temporary inbound.
  std::vector<std::string> OtherInbounds() const;
  std::string Log() const;
  // Ends binkd (bounded); its sessions under way end with it.
  void Stop();

 private:
  std::string Configuration(int port) const;
  bool StartOn(int port);

  Options options_;
  std::string directory_;
  int port_ = 0;
  pid_t pid_ = -1;
};

// Whether a TCP port can be listened on at that loopback address now.
bool PortIsFree(const std::string& host, int port);

}  // namespace kelvor::test_support
