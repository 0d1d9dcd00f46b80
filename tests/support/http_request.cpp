#include "support/http_request.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstdint>
#include <stdexcept>

namespace kelvor::test_support {
namespace {

using Clock = std::chrono::steady_clock;

class Socket {
 public:
  Socket() : fd_(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0)) {
    if (fd_ < 0) throw std::runtime_error("no socket");
  }
  ~Socket() { close(fd_); }
  Socket(const Socket&) = delete;
  Socket& operator=(const Socket&) = delete;
  int fd() const { return fd_; }

 private:
  int fd_;
};

// Waits for the events until the deadline; false when it passed.
bool Await(int fd, short events, Clock::time_point deadline) {
  for (;;) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    if (left.count() <= 0) return false;
    pollfd entry{fd, events, 0};
    const int ready = poll(&entry, 1, static_cast<int>(left.count()));
    if (ready > 0) return true;
    if (ready < 0 && errno != EINTR) return false;
  }
}

// Whether the reply is whole: its head and as much body as its Content-Length says (a
// server may keep the connection open all the same).
bool Whole(const std::string& reply) {
  const std::size_t head_end = reply.find("\r\n\r\n");
  if (head_end == std::string::npos) return false;
  std::string head = reply.substr(0, head_end);
  for (char& c : head) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  const std::size_t field = head.find("\r\ncontent-length:");
  if (field == std::string::npos) return false;
  const std::size_t length = std::stoul(head.substr(field + 17));
  return reply.size() - (head_end + 4) >= length;
}

HttpResponse Parse(const std::string& reply) {
  const std::size_t head_end = reply.find("\r\n\r\n");
  if (reply.compare(0, 5, "HTTP/") != 0 || head_end == std::string::npos) {
    throw std::runtime_error("not an HTTP answer: " + reply.substr(0, 200));
  }
  HttpResponse response;
  response.status = std::stoi(reply.substr(reply.find(' ') + 1, 3));
  response.body = reply.substr(head_end + 4);
  return response;
}

}  // namespace

HttpResponse HttpRequest(int port, std::string_view method, std::string_view path,
                         std::string_view json_body, std::chrono::milliseconds bound) {
  const Clock::time_point deadline = Clock::now() + bound;
  Socket connection;
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (connect(connection.fd(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 &&
      errno != EINPROGRESS) {
    throw std::runtime_error("cannot connect to 127.0.0.1:" + std::to_string(port));
  }
  std::string request = std::string(method) + " " + std::string(path) +
                        " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string(port) +
                        "\r\nConnection: close\r\n";
  if (!json_body.empty() || method == "POST") {
    request += "Content-Type: application/json; charset=utf-8\r\nContent-Length: " +
               std::to_string(json_body.size()) + "\r\n";
  }
  request += "\r\n";
  request += json_body;
  for (std::size_t sent = 0; sent < request.size();) {
    if (!Await(connection.fd(), POLLOUT, deadline)) {
      throw std::runtime_error("no room to send to 127.0.0.1:" + std::to_string(port));
    }
    const ssize_t written =
        send(connection.fd(), request.data() + sent, request.size() - sent, MSG_NOSIGNAL);
    if (written < 0 && errno != EAGAIN && errno != EINTR) {
      throw std::runtime_error("cannot send to 127.0.0.1:" + std::to_string(port));
    }
    if (written > 0) sent += static_cast<std::size_t>(written);
  }
  // The answer ends where its Content-Length says, or else where the connection does.
  std::string reply;
  char buffer[65536];
  while (!Whole(reply)) {
    if (!Await(connection.fd(), POLLIN, deadline)) {
      throw std::runtime_error("no whole answer from 127.0.0.1:" + std::to_string(port) +
                               " in time to " + std::string(method) + " " + std::string(path));
    }
    const ssize_t got = recv(connection.fd(), buffer, sizeof buffer, 0);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      throw std::runtime_error("the connection to 127.0.0.1:" + std::to_string(port) + " failed");
    }
    reply.append(buffer, static_cast<std::size_t>(got));
  }
  return Parse(reply);
}

}  // namespace kelvor::test_support
