#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/form/applicant_record.h"

// One application a coordinator has received, as `--applications` lists it.
namespace kelvor::applications {

// How an application came, told by where it lies and beside what:
// - kOnline: an .APP file in an online intake folder (one that holds kIntakeMarker);
// - kBinkp: the netmail of a .pkt packet, as `--send` delivers it into a mailer's inbound,
//   together with the .APP file of the same lines beside it when there is one;
// - kFile: any other .APP file: sent by hand, uploaded, mailed, copied in.
enum class Arrival { kOnline, kBinkp, kFile };

// "online", "binkp", "file".
std::string_view ArrivalName(Arrival arrival);

// The file that marks a folder as the online mode's intake folder.
inline constexpr std::string_view kIntakeMarker = ".kelvor-intake";

// A file's modification time, to the nanosecond, so that the order is stable.
struct FileTime {
  std::int64_t seconds = 0;
  std::int64_t nanoseconds = 0;

  auto operator<=>(const FileTime&) const = default;
};

struct ReceivedApplication {
  // When it arrived: the modification time of the file it came as (for binkp the packet's,
  // which binkd sets to the time the sender gave for it: the moment of the send).
  FileTime arrived;
  Arrival arrival = Arrival::kFile;
  std::string file;     // the stored file: its folder as given, then its name
  std::string packet;   // binkp: the packet that held the netmail ("" when `file` is it)
  std::string address;  // binkp: the netmail's sender, zone:net/node[.point]
  // The receipt code of the application's bytes (form::ReceiptCode), the one an online caller
  // was shown; "" when it is not an application.
  std::string receipt;
  // The application's fields; nullopt when the file is not an application.
  std::optional<form::ApplicantRecord> record;
  std::string problem;  // why it is not an application, when it is not

  bool valid() const { return record.has_value(); }
};

}  // namespace kelvor::applications
