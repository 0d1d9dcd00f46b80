#include "app/online/application_log.h"

#include <syslog.h>

#include <array>
#include <utility>

#include "screen/cp437.h"

namespace kelvor::online {
namespace {

// A typed text as the log shows it: UTF-8, the control bytes as their glyphs (ToUtf8), a
// double quote as a single one, so the quotes around it stay the only ones.
std::string Quoted(const std::string& text) {
  std::string utf8 = screen::cp437::ToUtf8(text);
  for (char& c : utf8) {
    if (c == '"') c = '\'';
  }
  return "\"" + utf8 + "\"";
}

std::string UtcTime(std::time_t time) {
  std::tm parts{};
  std::array<char, 32> text{};
  if (gmtime_r(&time, &parts) == nullptr ||
      std::strftime(text.data(), text.size(), "%Y-%m-%dT%H:%M:%SZ", &parts) == 0) {
    return "an unknown time";
  }
  return text.data();
}

}  // namespace

std::string ApplicationLogLine(const LoggedApplication& application) {
  return "application " + screen::cp437::ToUtf8(application.file) + ", receipt " +
         application.receipt + ", from " + Quoted(application.applicant) + ", BBS " +
         Quoted(application.bbs) + ", at " + UtcTime(application.time) +
         (application.node ? " on node " + std::to_string(*application.node) : "");
}

SystemApplicationLog::SystemApplicationLog(std::string program) : program_(std::move(program)) {
  openlog(program_.c_str(), LOG_PID, LOG_USER);
}

SystemApplicationLog::~SystemApplicationLog() {
  closelog();
}

void SystemApplicationLog::Record(const LoggedApplication& application) {
  syslog(LOG_NOTICE, "%s", ApplicationLogLine(application).c_str());
}

void SystemApplicationLog::RecordFailure(const std::string& line) {
  std::string text = line;
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
  syslog(LOG_ERR, "%s", text.c_str());
}

}  // namespace kelvor::online
