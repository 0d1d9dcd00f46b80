// The list of received applications under any folder: the .APP and .pkt readers, the pairing
// of a netmail with its .APP file, and the list in its three formats.
//
// Input: one settings byte (bit 0: the folder is an intake folder), then files, each a kind
// byte (even: an .APP file, odd: a .pkt packet), two length bytes (high first) and that many
// bytes; the last file takes what is left.
//
// Checked: no file is passed over and none is listed twice: each .APP file is one entry's
// stored file, each packet is named by at least one entry; an entry is an application or says
// why not, never both; a packet's entries came by binkp, a lone .APP online exactly when the
// folder is an intake folder; the packet reader throws nothing but PacketError, and what it
// reads keeps to its fields' room; each format has its heading and one line an entry, the
// separated ones every column on every line, an application has its receipt code and nothing
// else has one, and no format writes a control byte other than its separators and line ends;
// nor does --show's view of an entry, but its line ends.
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <map>
#include <string>
#include <string_view>

#include "app/applications/application_listing.h"
#include "app/applications/application_view.h"
#include "app/applications/folder_contents.h"
#include "ftn/packet_reader.h"
#include "fuzz_bytes.h"
#include "fuzz_check.h"

namespace kelvor::fuzz {
namespace {

using applications::FolderContents;
using applications::ReceivedApplication;

void CheckPacketReader(std::string_view bytes) {
  try {
    const ftn::Packet packet = ftn::ReadPacket(bytes);
    for (const ftn::PacketMessage& message : packet.messages) {
      Require(message.date.size() < 20 && message.to_name.size() < 36 &&
                  message.from_name.size() < 36 && message.subject.size() < 72,
              "a packed message's fields keep to their room");
      for (const std::string& line : message.lines) {
        Require(line.find('\r') == std::string::npos && line.find('\0') == std::string::npos,
                "a line holds no CR and no NUL");
      }
    }
  } catch (const ftn::PacketError&) {
  }
}

std::size_t Count(std::string_view text, std::string_view what) {
  std::size_t count = 0;
  for (std::size_t at = text.find(what); at != std::string_view::npos;
       at = text.find(what, at + what.size())) {
    ++count;
  }
  return count;
}

void CheckFormats(const std::vector<ReceivedApplication>& entries) {
  const std::size_t lines = entries.size() + 1;
  const auto utc = [](std::time_t moment) {
    std::tm time{};
    gmtime_r(&moment, &time);
    return time;
  };
  const std::string text = applications::FormatList(entries, applications::ListFormat::kText, utc);
  const std::string tsv = applications::FormatList(entries, applications::ListFormat::kTsv, utc);
  const std::string csv = applications::FormatList(entries, applications::ListFormat::kCsv, utc);
  Require(Count(text, "\n") == lines && Count(tsv, "\n") == lines && Count(csv, "\r\n") == lines,
          "a heading and one line an entry in every format");
  Require(Count(tsv, "\t") == lines * (std::size(applications::kColumnNames) - 1),
          "every tsv line has every column");
  const std::string shown = [&] {
    std::string views;
    for (const ReceivedApplication& entry : entries) views += ShownApplication(entry, utc);
    return views;
  }();
  Require(Count(shown, "\t") == 0 && Count(shown, "\r") == 0, "--show writes no tab or CR");
  for (const std::string* out : {&text, &tsv, &csv, &shown}) {
    for (const char c : *out) {
      const auto byte = static_cast<unsigned char>(c);
      Require(byte >= 0x20 || c == '\n' || c == '\t' || c == '\r', "no control byte is written");
      Require(byte != 0x7F, "no DEL is written");
    }
  }
  Require(Count(text, "\t") == 0 && Count(text, "\r") == 0 && Count(tsv, "\r") == 0,
          "text and tsv hold no tab or CR of their own");
}

}  // namespace
}  // namespace kelvor::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kelvor;
  using namespace kelvor::fuzz;
  FuzzBytes input(data, size);
  FolderContents folder;
  folder.path = "in";
  folder.intake = (input.Byte() & 1) != 0;
  std::map<std::string, bool> packets;  // by stored name: whether an entry named it
  std::map<std::string, int> files;     // .APP files by stored name: how many entries store it
  while (!input.empty()) {
    const bool packet = (input.Byte() & 1) != 0;
    const std::size_t length = static_cast<std::size_t>(input.Byte() << 8 | input.Byte());
    const std::string index = std::to_string(folder.files.size());
    applications::FolderFile file;
    file.name = packet ? index + ".pkt" : index + ".APP";
    file.bytes = std::string(input.Take(length == 0 ? size : length));
    file.modified = {static_cast<std::int64_t>(file.bytes.size()) * 1000, 0};
    if (packet) {
      CheckPacketReader(file.bytes);
      packets["in/" + file.name] = false;
    } else {
      files["in/" + file.name] = 0;
    }
    folder.files.push_back(std::move(file));
  }

  const std::vector<ReceivedApplication> entries = applications::ApplicationsIn(folder);
  for (const ReceivedApplication& entry : entries) {
    Require(entry.valid() == entry.problem.empty(), "an application or why not, never both");
    Require(entry.receipt.size() == (entry.valid() ? 9 : 0), "an application's receipt alone");
    if (files.contains(entry.file)) ++files[entry.file];
    if (packets.contains(entry.file)) packets[entry.file] = true;
    if (packets.contains(entry.packet)) packets[entry.packet] = true;
    const bool from_packet = packets.contains(entry.file) || !entry.packet.empty();
    Require(from_packet == (entry.arrival == applications::Arrival::kBinkp),
            "a packet's entries came by binkp");
    if (!from_packet) {
      Require((entry.arrival == applications::Arrival::kOnline) == folder.intake,
              "a lone .APP came online exactly when the folder is an intake folder");
    }
    Require(entry.packet.empty() || entry.valid(), "only an application is paired");
  }
  for (const auto& [name, count] : files) Require(count == 1, "each .APP file is listed once");
  for (const auto& [name, named] : packets) Require(named, "each packet is listed");
  CheckFormats(entries);
  return 0;
}
