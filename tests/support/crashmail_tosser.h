#pragma once

#include <string>
#include <vector>

namespace kelvor::test_support {

// A netmail as a tosser stored it: one *.MSG file of its netmail area.
struct StoredNetmail {
  std::string from_name;
  std::string to_name;
  std::string subject;
  std::string date;
  int orig_zone = 0, orig_net = 0, orig_node = 0, orig_point = 0;
  int dest_zone = 0, dest_net = 0, dest_node = 0, dest_point = 0;
  int attributes = 0;
  std::string text;  // up to its closing NUL: kludge lines and body, each ended with CR
};

struct TossResult {
  std::vector<StoredNetmail> netmail;  // the netmail area's messages, in the order stored
  std::vector<std::string> bad;        // names of what went to the bad area
  std::string log;                     // the tosser's log and output
};

// Tosses a packet with Debian's crashmail, as the node `aka` whose netmail goes to a *.MSG
// area, in a temporary directory of its own.
TossResult TossWithCrashmail(const std::string& packet, const std::string& packet_name,
                             const std::string& aka);

}  // namespace kelvor::test_support
