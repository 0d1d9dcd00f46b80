#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "app/applications/received_application.h"

// The files of a folder that may hold applications, read into memory: what the list is made
// from, apart from the file system so that it can be tested and fuzzed on bytes alone.
namespace kelvor::applications {

// The most of a packet that is read: a packet of applications is a few kilobytes; one larger
// than this is echomail or worse, and listed as not read.
inline constexpr std::size_t kMostPacketBytes = std::size_t{1024} * 1024;

struct FolderFile {
  std::string name;
  std::string bytes;  // what was read: the whole file, or enough to be past its kind's limit
  FileTime modified;
  std::string unreadable;  // why it could not be read ("" when it was)
};

struct FolderContents {
  std::string path;               // as the user gave it
  bool intake = false;            // it holds kIntakeMarker
  std::vector<FolderFile> files;  // the .APP and .pkt files (KindOfName)
  std::size_t passed_over = 0;    // the other files, not looked into
};

enum class FileKind { kApplication, kPacket, kOther };

// By the name's ending, in any case: ".APP", ".pkt", or neither; a number after it (binkd's
// "SMITH.APP.1" for a second SMITH.APP) is passed over.
FileKind KindOfName(std::string_view name);

// The applications of a folder, and a line for each file that is not one: a lone .APP file
// (online in an intake folder, else a file), each netmail of a packet (binkp), paired with
// the .APP file of the same bytes beside it, which is then not listed on its own.
std::vector<ReceivedApplication> ApplicationsIn(const FolderContents& folder);

}  // namespace kelvor::applications
