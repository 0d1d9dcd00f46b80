#pragma once

#include <ctime>
#include <optional>
#include <string>

// The coordinator's record of the applications that came in: one line each.
namespace kelvor::online {

// What the line says of one application; texts in code page 437, as typed.
struct LoggedApplication {
  std::string file;         // the name it is stored under in the intake folder
  std::string receipt;      // its receipt code, as the caller was shown it
  std::string applicant;    // first and last name
  std::string bbs;          // the name of the applicant's BBS
  std::time_t time = 0;     // when it was stored
  std::optional<int> node;  // the BBS's node of a door's caller
};

// The line: `application SMITH-2.APP, receipt 7KQ3-9XMA, from "John Smith", BBS "The Smith
// Board", at 2026-12-25T14:03:36Z`, and ` on node 3` for a door's caller. UTF-8; what the
// caller typed can add no line and no control byte.
std::string ApplicationLogLine(const LoggedApplication& application);

class ApplicationLog {
 public:
  virtual ~ApplicationLog() = default;
  virtual void Record(const LoggedApplication& application) = 0;
};

// The system log (syslog(3)), under the program's name ("kelvor") with the process id,
// facility user, level notice.
class SystemApplicationLog final : public ApplicationLog {
 public:
  explicit SystemApplicationLog(std::string program);
  ~SystemApplicationLog() override;
  SystemApplicationLog(const SystemApplicationLog&) = delete;
  SystemApplicationLog& operator=(const SystemApplicationLog&) = delete;
  void Record(const LoggedApplication& application) override;
  // A session that ended in an error: the line that says why, at level error.
  void RecordFailure(const std::string& line);

 private:
  std::string program_;  // openlog(3) keeps the pointer
};

}  // namespace kelvor::online
