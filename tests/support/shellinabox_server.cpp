#include "support/shellinabox_server.h"

#include <unistd.h>

#include <stdexcept>

#include "support/cups_server.h"
#include "support/http_request.h"
#include "support/loopback_socket.h"

namespace kelvor::test_support {
namespace {

constexpr char kShellinaboxd[] = "/usr/bin/shellinaboxd";

void ReplaceAll(std::string& text, const std::string& from, const std::string& to) {
  for (std::size_t at = text.find(from); at != std::string::npos;
       at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
}

}  // namespace

ShellinaboxServer::ShellinaboxServer(const std::vector<std::string>& arguments,
                                     const Replacements& replacements) {
  int port = 0;
  close(BoundLoopbackSocket(port));
  port_ = port;
  for (std::string argument : arguments) {
    for (const auto& [from, to] : replacements) ReplaceAll(argument, from, to);
    arguments_.push_back(std::move(argument));
  }
  std::vector<std::string> command = {kShellinaboxd, "--port=" + std::to_string(port_)};
  if (geteuid() == 0) {
    command.push_back("--user=" + std::to_string(geteuid()));
    command.push_back("--group=" + std::to_string(getegid()));
  }
  command.insert(command.end(), arguments_.begin(), arguments_.end());
  server_.emplace(command, directory_.path() + "/shellinaboxd.log");
  const bool answers = WaitFor([&] {
    if (!server_->Running()) return true;
    try {
      return HttpRequest(port_, "GET", "/", {}, std::chrono::seconds(2)).status == 200;
    } catch (const std::runtime_error&) {
      return false;
    }
  });
  if (!answers || !server_->Running()) {
    throw std::runtime_error("shellinaboxd did not answer on " + url() + "; its log:\n" + Log());
  }
}

ShellinaboxServer::~ShellinaboxServer() = default;

std::string ShellinaboxServer::Log() const {
  return server_ ? server_->Log() : std::string();
}

}  // namespace kelvor::test_support
