#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "ftn/binkp_endpoint.h"
#include "ftn/ftn_address.h"

namespace kelvor::ftn {
namespace {

TEST(FtnAddressTest, FourDimensionalFormsReadAndWriteBack) {
  struct Case {
    std::string text;
    FtnAddress address;
    std::string written;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"1:3941/17", {1, 3941, 17, 0}, "1:3941/17"},
           {"2:5020/1042.7", {2, 5020, 1042, 7}, "2:5020/1042.7"},
           {"1:3941/17.0", {1, 3941, 17, 0}, "1:3941/17"},  // point 0 is the node
           {"1:0/0", {1, 0, 0, 0}, "1:0/0"},
           {"32767:32767/32767.32767", {32767, 32767, 32767, 32767}, "32767:32767/32767.32767"},
       }) {
    const std::optional<FtnAddress> parsed = ParseFtnAddress(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, c.address) << c.text;
    EXPECT_EQ(FormatFtnAddress(*parsed), c.written) << c.text;
  }
  EXPECT_EQ(FormatNodeAddress({2, 5020, 1042, 7}), "2:5020/1042");
}

TEST(FtnAddressTest, AnythingElseIsNoAddress) {
  for (const char* text :
       {"",           "1",          "1:3941",    "3941/17",    "1:3941/17@fidonet", "0:3941/17",
        "1:3941/17.", "1:3941/",    ":3941/17",  " 1:3941/17", "1:3941/17 ",        "1:-3941/17",
        "+1:3941/17", "1:39a1/17",  "1:32768/1", "1:1/100000", "1:3941/17.1.2",     "1:3941:17",
        "1.3941/17",  "1:3941/17/2"}) {
    EXPECT_FALSE(ParseFtnAddress(text).has_value()) << '"' << text << '"';
  }
}

TEST(BinkpEndpointTest, HostWithOrWithoutPort) {
  struct Case {
    std::string text;
    BinkpEndpoint endpoint;
    std::string written;
  };
  for (const Case& c : std::initializer_list<Case>{
           {"binkp.example.org", {"binkp.example.org", 24554}, "binkp.example.org:24554"},
           {"127.0.0.1:24555", {"127.0.0.1", 24555}, "127.0.0.1:24555"},
           {"node-7.example.net:1", {"node-7.example.net", 1}, "node-7.example.net:1"},
           {"[::1]", {"::1", 24554}, "[::1]:24554"},
           {"[2001:db8::7]:65535", {"2001:db8::7", 65535}, "[2001:db8::7]:65535"},
       }) {
    const std::optional<BinkpEndpoint> parsed = ParseBinkpEndpoint(c.text);
    ASSERT_TRUE(parsed.has_value()) << c.text;
    EXPECT_EQ(*parsed, c.endpoint) << c.text;
    EXPECT_EQ(FormatBinkpEndpoint(*parsed), c.written) << c.text;
  }
}

TEST(BinkpEndpointTest, MalformedEndpointsAreRefused) {
  for (const char* text :
       {"",          ":24554",    "host:",   "host:0",    "host:65536",  "host:24a",   "host:-1",
        "host name", "host/path", "-host",   ".host",     "host:1:2",    "[::1",       "[]:1",
        "[::1]x",    "[::1]:",    "[zz::1]", "user@host", "host:123456", "http://host"}) {
    EXPECT_FALSE(ParseBinkpEndpoint(text).has_value()) << '"' << text << '"';
  }
}

}  // namespace
}  // namespace kelvor::ftn
