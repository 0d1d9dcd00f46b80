#pragma once

#include <chrono>
#include <string>
#include <string_view>

namespace kelvor::test_support {

struct HttpResponse {
  int status = 0;
  std::string body;
};

// One HTTP/1.1 request to 127.0.0.1:port (Connection: close), a JSON body when one is given;
// every wait is bounded. Throws std::runtime_error when there is no answer in time.
HttpResponse HttpRequest(int port, std::string_view method, std::string_view path,
                         std::string_view json_body = {},
                         std::chrono::milliseconds bound = std::chrono::seconds(60));

}  // namespace kelvor::test_support
