#include "app/applications/folder_contents.h"

#include <algorithm>
#include <deque>
#include <map>
#include <string_view>

#include "app/form/receipt_code.h"
#include "app/send/application_check.h"
#include "base/ascii.h"
#include "base/decimal.h"
#include "ftn/packet_reader.h"
#include "screen/cp437.h"

namespace kelvor::applications {
namespace {

bool EndsWithFolded(std::string_view name, std::string_view ending) {
  return name.size() >= ending.size() &&
         base::AsciiLower(name.substr(name.size() - ending.size())) == ending;
}

std::string PathIn(const std::string& folder, const std::string& name) {
  if (folder.empty()) return name;
  return folder.ends_with('/') ? folder + name : folder + "/" + name;
}

// The netmail's body as the .APP file it was made from: each line ended by CR LF.
std::string AsApplicationFile(const ftn::PacketMessage& message) {
  std::string bytes;
  for (const std::string& line : message.lines) {
    bytes += line;
    bytes += "\r\n";
  }
  return bytes;
}

ReceivedApplication FromFile(const FolderContents& folder, const FolderFile& file,
                             Arrival arrival) {
  ReceivedApplication entry;
  entry.arrived = file.modified;
  entry.arrival = arrival;
  entry.file = PathIn(folder.path, file.name);
  return entry;
}

// The netmail's sender as the list names it: "John Smith at 1:3941/9999".
std::string Sender(const ftn::PacketMessage& message) {
  return screen::cp437::ToUtf8(message.from_name) + " at " + ftn::FormatFtnAddress(message.from);
}

struct PacketNetmail {
  ReceivedApplication entry;
  std::string application_bytes;  // what its .APP file would hold, when it is an application
};

std::vector<PacketNetmail> NetmailsOf(const FolderContents& folder, const FolderFile& file) {
  std::vector<PacketNetmail> netmails;
  const auto not_read = [&](const std::string& problem) {
    PacketNetmail netmail{FromFile(folder, file, Arrival::kBinkp), ""};
    netmail.entry.problem = problem;
    netmails = {netmail};
    return netmails;
  };
  if (!file.unreadable.empty()) return not_read(file.unreadable);
  if (file.bytes.size() > kMostPacketBytes) {
    return not_read("a packet larger than " + std::to_string(kMostPacketBytes / 1024) +
                    " KiB holds more than applications; not read");
  }
  ftn::Packet packet;
  try {
    packet = ftn::ReadPacket(file.bytes);
  } catch (const ftn::PacketError& error) {
    return not_read(std::string("not a packet: ") + error.what());
  }
  if (packet.messages.empty()) return not_read("a packet without netmail");
  for (std::size_t i = 0; i < packet.messages.size(); ++i) {
    const ftn::PacketMessage& message = packet.messages[i];
    PacketNetmail netmail{FromFile(folder, file, Arrival::kBinkp), AsApplicationFile(message)};
    ReceivedApplication& entry = netmail.entry;
    entry.address = ftn::FormatFtnAddress(message.from);
    try {
      entry.record = send::CheckApplicationFile(netmail.application_bytes).record;
      entry.receipt = form::ReceiptCode(netmail.application_bytes);
    } catch (const send::NotAnApplication& error) {
      const std::string which =
          packet.messages.size() > 1 ? "message " + std::to_string(i + 1) + ", " : "";
      entry.problem = which + "netmail from " + Sender(message) + ": " + error.what();
      netmail.application_bytes.clear();
    }
    netmails.push_back(std::move(netmail));
  }
  return netmails;
}

}  // namespace

FileKind KindOfName(std::string_view name) {
  // binkd keeps a second file of a name it already holds as NAME.1, NAME.2, ...
  const std::size_t dot = name.rfind('.');
  if (dot != std::string_view::npos && dot + 1 < name.size() &&
      base::LeadingDigits(name.substr(dot + 1)).size() == name.size() - dot - 1) {
    name = name.substr(0, dot);
  }
  if (EndsWithFolded(name, ".app")) return FileKind::kApplication;
  if (EndsWithFolded(name, ".pkt")) return FileKind::kPacket;
  return FileKind::kOther;
}

namespace {

// Oldest first, so that of several sends of one file the first, which brought the .APP, is
// paired with it, and of several copies of one file the oldest is.
std::vector<const FolderFile*> OldestFirst(const FolderContents& folder) {
  std::vector<const FolderFile*> in_order;
  in_order.reserve(folder.files.size());
  for (const FolderFile& file : folder.files) in_order.push_back(&file);
  std::stable_sort(in_order.begin(), in_order.end(), [](const FolderFile* a, const FolderFile* b) {
    return a->modified != b->modified ? a->modified < b->modified : a->name < b->name;
  });
  return in_order;
}

// The valid .APP files by their bytes, not yet paired with a netmail, oldest first.
using UnpairedFiles = std::map<std::string_view, std::deque<std::size_t>>;

// The .APP files, each checked; the valid ones noted in unpaired.
std::vector<ReceivedApplication> ApplicationFiles(const FolderContents& folder,
                                                  const std::vector<const FolderFile*>& in_order,
                                                  UnpairedFiles& unpaired) {
  std::vector<ReceivedApplication> files;
  for (const FolderFile* file : in_order) {
    if (KindOfName(file->name) != FileKind::kApplication) continue;
    ReceivedApplication entry =
        FromFile(folder, *file, folder.intake ? Arrival::kOnline : Arrival::kFile);
    if (!file->unreadable.empty()) {
      entry.problem = file->unreadable;
    } else {
      try {
        entry.record = send::CheckApplicationFile(file->bytes).record;
        entry.receipt = form::ReceiptCode(file->bytes);
        unpaired[file->bytes].push_back(files.size());
      } catch (const send::NotAnApplication& error) {
        entry.problem = error.what();
      }
    }
    files.push_back(std::move(entry));
  }
  return files;
}

}  // namespace

std::vector<ReceivedApplication> ApplicationsIn(const FolderContents& folder) {
  const std::vector<const FolderFile*> in_order = OldestFirst(folder);
  UnpairedFiles unpaired;
  std::vector<ReceivedApplication> files = ApplicationFiles(folder, in_order, unpaired);
  std::vector<ReceivedApplication> entries;
  std::vector<bool> paired(files.size(), false);
  for (const FolderFile* file : in_order) {
    if (KindOfName(file->name) != FileKind::kPacket) continue;
    for (PacketNetmail& netmail : NetmailsOf(folder, *file)) {
      ReceivedApplication& entry = netmail.entry;
      const auto found = entry.valid() ? unpaired.find(netmail.application_bytes) : unpaired.end();
      if (found != unpaired.end() && !found->second.empty()) {
        // The .APP beside it is the stored file; the netmail says how it came.
        const std::size_t index = found->second.front();
        found->second.pop_front();
        paired[index] = true;
        entry.packet = entry.file;
        entry.file = files[index].file;
      }
      entries.push_back(std::move(entry));
    }
  }
  for (std::size_t i = 0; i < files.size(); ++i) {
    if (!paired[i]) entries.push_back(std::move(files[i]));
  }
  return entries;
}

}  // namespace kelvor::applications
