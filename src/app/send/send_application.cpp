#include "app/send/send_application.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "app/send/application_check.h"
#include "app/send/packet_file.h"
#include "base/display_text.h"
#include "base/unique_fd.h"
#include "delivery/binkp_call.h"
#include "delivery/delivery_error.h"
#include "ftn/binkp_endpoint.h"
#include "ftn/ftn_address.h"
#include "ftn/netmail_packet.h"
#include "screen/cp437.h"

namespace kelvor::send {
namespace {

using form::Field;
using ftn::FtnAddress;

// The echo coordinator's name when the profile gives none.
constexpr std::string_view kDefaultCoordinatorName = "Coordinator";

// A failure that ends the send with a status and a line.
struct Stop {
  int status;
  std::string line;
};

// A path or value from the command line as a message shows it: control bytes as '?'.
std::string Shown(std::string_view text) {
  return base::ShownText(text, '?');
}

struct ReadFile {
  std::string bytes;
  std::int64_t modified = 0;
  FileIdentity identity;
};

ReadFile ReadApplication(const std::string& path) {
  const base::UniqueFd fd(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK));
  const auto fail = [&path](const std::string& why) {
    throw Stop{kSendFailed, "cannot read " + Shown(path) + ": " + why};
  };
  if (!fd.valid()) fail(std::strerror(errno));
  ReadFile file;
  struct stat status {};
  if (fstat(fd.get(), &status) != 0) fail(std::strerror(errno));
  if (!S_ISREG(status.st_mode)) fail("it is not a file");
  file.modified = status.st_mtime;
  file.identity = {.device = status.st_dev, .inode = status.st_ino};
  char buffer[8192];
  for (;;) {
    const ssize_t got = read(fd.get(), buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      fail(std::strerror(errno));
    }
    file.bytes.append(buffer, static_cast<std::size_t>(got));
    if (file.bytes.size() > kMostApplicationBytes) break;  // the check refuses it
  }
  return file;
}

FtnAddress ApplicantAddress(const SendRequest& request, const network::NetworkSettings& settings) {
  if (request.from) {
    const auto address = ftn::ParseFtnAddress(*request.from);
    if (!address) {
      throw Stop{kSendUsage, "--from: '" + Shown(*request.from) +
                                 "' is no address of the form ZONE:NET/NODE[.POINT]"};
    }
    return *address;
  }
  if (settings.applicant_address) {
    if (const auto address = ftn::ParseFtnAddress(*settings.applicant_address)) {
      return *address;
    }
  }
  throw Stop{kSendUsage,
             "this network gives no address to send applications from: give yours with "
             "--from ZONE:NET/NODE[.POINT]"};
}

ftn::BinkpEndpoint CoordinatorEndpoint(const SendRequest& request,
                                       const network::NetworkSettings& settings) {
  const std::string& text = request.to ? *request.to : *settings.coordinator_binkp;
  const auto endpoint = ftn::ParseBinkpEndpoint(text);
  if (!endpoint) {
    throw Stop{kSendUsage, "--to: '" + Shown(text) + "' is no host of the form HOST[:PORT]"};
  }
  return *endpoint;
}

// What a send that failed after the node confirmed some files leaves there: the netmail
// (the first file) without the application file.
std::string PartlyDelivered(const std::vector<std::string>& taken,
                            const std::vector<delivery::OutboundFile>& files,
                            const std::string& node) {
  std::string line = "the application was partly delivered: " + node + " took it as netmail (" +
                     files.front().name + ")";
  for (const delivery::OutboundFile& file : files) {
    if (std::find(taken.begin(), taken.end(), file.name) == taken.end()) {
      line += ", but not the file " + file.name;
    }
  }
  return line;
}

int UtcOffsetMinutes(const std::tm& local) {
  return static_cast<int>(local.tm_gmtoff / 60);
}

std::string Applicant(const form::ApplicantRecord& record) {
  return record[Field::kFirstName] + " " + record[Field::kLastName];
}

std::string Location(const form::ApplicantRecord& record) {
  const std::string& city = record[Field::kCity];
  const std::string& state = record[Field::kState];
  if (city.empty() || state.empty()) return city + state;
  return city + ", " + state;
}

}  // namespace

ftn::NetmailMessage ApplicationMessage(const CheckedApplication& application,
                                       const FtnAddress& from, const FtnAddress& to,
                                       const network::NetworkSettings& settings, std::time_t now,
                                       std::uint32_t serial, std::string_view version) {
  ftn::NetmailMessage message;
  message.from = from;
  message.to = to;
  message.from_name = ftn::FitField(Applicant(application.record), ftn::kNameFieldBytes);
  message.to_name =
      ftn::FitField(settings.echo_coordinator.value_or(std::string(kDefaultCoordinatorName)),
                    ftn::kNameFieldBytes);
  message.subject =
      ftn::FitField(settings.Expand("<YOURNET> application from ") + Applicant(application.record),
                    ftn::kSubjectFieldBytes);
  message.lines = application.lines;
  localtime_r(&now, &message.local_time);
  message.utc_offset_minutes = UtcOffsetMinutes(message.local_time);
  message.serial = serial;
  message.program_id = "KELVOR " + std::string(version);
  unsigned major = 0;
  unsigned minor = 0;
  std::sscanf(std::string(version).c_str(), "%u.%u", &major, &minor);
  message.version_major = static_cast<std::uint8_t>(major);
  message.version_minor = static_cast<std::uint8_t>(minor);
  return message;
}

namespace {

int Run(const SendRequest& request, const network::NetworkProfile& profile,
        const SendContext& context) {
  const network::NetworkSettings& settings = profile.settings;
  const auto say = [&context](const std::string& line) {
    context.say(std::string(context.program) + ": " + line);
  };
  const delivery::Progress trace = request.verbose ? delivery::Progress(say) : nullptr;
  const auto step = [&trace](const std::string& line) {
    if (trace) trace("step: " + line);
  };
  if (!settings.coordinator_binkp) {
    throw Stop{kSendUsage,
               "this network takes applications by other means, not by --send: the "
               "application file says where to send it"};
  }
  const FtnAddress from = ApplicantAddress(request, settings);
  const auto endpoint =
      request.packet ? std::nullopt : std::optional(CoordinatorEndpoint(request, settings));
  const auto to = ftn::ParseFtnAddress(settings.coordinator_node.value_or(""));
  if (!to) throw Stop{kSendFailed, "this network names no coordinator's node address"};

  step("reading " + Shown(request.application_file));
  const ReadFile file = ReadApplication(request.application_file);
  CheckedApplication application;
  try {
    application = CheckApplicationFile(file.bytes);
  } catch (const NotAnApplication& error) {
    throw Stop{kSendFailed, Shown(request.application_file) +
                                " is not an application file of this program: " + error.what()};
  }
  step("it is the application of " + screen::cp437::ToUtf8(Applicant(application.record)) + " (" +
       std::to_string(file.bytes.size()) + " bytes)");
  const ftn::NetmailMessage message = ApplicationMessage(
      application, from, *to, settings, context.now, context.serial, context.version);
  const std::string packet = ftn::WritePacket(message);
  const std::string coordinator =
      screen::cp437::ToUtf8(message.to_name) + " at " + ftn::FormatFtnAddress(*to);
  step("the netmail from " + ftn::FormatFtnAddress(from) + " to " + coordinator + " is a " +
       std::to_string(packet.size()) + "-byte packet");

  if (request.packet) {
    if (const auto failure = WritePacketFile(*request.packet, packet, file.identity)) {
      if (failure->refused)
        throw Stop{kSendUsage, "--packet: " + Shown(*request.packet) + " " + failure->reason};
      throw Stop{kSendFailed, "cannot write " + Shown(*request.packet) + ": " + failure->reason};
    }
    say("wrote " + Shown(*request.packet) + " (" + std::to_string(packet.size()) +
        " bytes): the application as netmail from " + ftn::FormatFtnAddress(from) + " to " +
        coordinator);
    return kSendDelivered;
  }

  const std::vector<delivery::OutboundFile> files = {
      {ftn::PacketFileName(context.serial), packet, context.now},
      {SentApplicationName(application.record), file.bytes, file.modified},
  };
  const std::string bbs = application.record[Field::kBbsName];
  const delivery::SessionIdentity identity{
      .address = from,
      .system_name = bbs.empty() ? Applicant(application.record) : bbs,
      .sysop = Applicant(application.record),
      .location = Location(application.record),
      .mailer = "kelvor/" + std::string(context.version)};
  delivery::SessionOptions options;
  options.expected_address = *to;
  options.times = {.step = context.step_timeout, .send = context.send_timeout};
  options.now = context.now;
  options.trace = trace;
  delivery::SessionOutcome outcome;
  try {
    outcome = delivery::CallAndSend(*endpoint, identity, files, options, say);
  } catch (const delivery::DeliveryError& error) {
    if (error.taken().empty()) throw Stop{kSendFailed, error.what()};
    throw Stop{kSendPartlyDelivered,
               std::string(error.what()) + "; " +
                   PartlyDelivered(error.taken(), files, ftn::FormatFtnAddress(*to))};
  }
  if (!outcome.unclean_end.empty()) {
    say("the node confirmed both files, but the session did not end cleanly: " +
        outcome.unclean_end);
  }
  say("the application was delivered to " + coordinator);
  return kSendDelivered;
}

}  // namespace

int SendApplication(const SendRequest& request, const network::NetworkProfile& profile,
                    const SendContext& context) {
  try {
    return Run(request, profile, context);
  } catch (const Stop& stop) {
    context.say(std::string(context.program) + ": " + stop.line);
    return stop.status;
  }
}

}  // namespace kelvor::send
