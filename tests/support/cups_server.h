#pragma once

#include <cups/ipp.h>
#include <sys/types.h>

#include <chrono>
#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace kelvor::test_support {

// Polls condition until it holds or bound passes; whether it held.
bool WaitFor(const std::function<bool()>& condition,
             std::chrono::milliseconds bound = std::chrono::seconds(10));

// A CUPS server of the test's own: Debian's cupsd in the foreground, everything it keeps
// (configuration, spool, state, logs, its socket) in a fresh temporary directory, reached only
// through a local socket there. Its printers are raw queues on the test printer: a backend that
// keeps each job's bytes in a file of their own and, while the printer is out of paper, stops
// the printer with media-empty-error instead of printing.
class CupsServer {
 public:
  struct PrinterState {
    int state = 0;  // IPP printer-state: 3 idle, 4 processing, 5 stopped
    std::vector<std::string> reasons;
  };
  struct Job {
    int id = 0;
    int state = 0;       // IPP job-state: 7 and above have ended
    std::string format;  // the document's format as the client gave it, charset included
  };
  struct PrintedJob {
    std::string title;   // as the backend was given it
    std::string format;  // as Job has it
    std::string bytes;
    bool operator==(const PrintedJob&) const = default;
  };

  // Starts the server and waits until it accepts connections; throws std::runtime_error with
  // the reason and the server's log when it cannot. Clears PRINTER and LPDEST, which would
  // name the default destination in place of the server.
  CupsServer();
  ~CupsServer();
  CupsServer(const CupsServer&) = delete;
  CupsServer& operator=(const CupsServer&) = delete;

  const std::string& socket_path() const { return socket_path_; }

  // A raw queue on the test printer, enabled and accepting jobs.
  void AddPrinter(const std::string& name);
  void SetDefault(const std::string& name);
  void Pause(const std::string& name);
  void Resume(const std::string& name);
  // Refuses new jobs (printer-is-accepting-jobs false); jobs under way go on.
  void RejectJobs(const std::string& name);
  PrinterState State(const std::string& name) const;
  // Every job the server knows, ended ones included.
  std::vector<Job> Jobs() const;
  // Whether the server knows a job and every job it knows has ended.
  bool AllJobsEnded() const;

  // While set, the test printer runs out of paper at the next job.
  void SetOutOfPaper(bool out_of_paper);
  // Each job that the test printer printed, by job id.
  std::map<int, PrintedJob> PrintedJobs() const;

  // Ends the server (bounded); the connections of its clients are closed.
  void Stop();
  // Starts the stopped server again, with its printers and jobs.
  void Restart();
  // Halts the server's process (SIGSTOP): connections are still taken, nothing is answered.
  void Freeze();
  void Thaw();

 private:
  void WriteFiles() const;
  void Start();
  void WaitUntilListening();
  std::string Log() const;
  void AdminRequest(int operation, const std::string& printer,
                    const std::function<void(ipp_t*)>& add_attributes = {}) const;

  std::string directory_;
  std::string socket_path_;
  pid_t pid_ = -1;
};

// A printed job as a failing test shows it: its bytes with the controls and the bytes past
// ASCII in hex.
void PrintTo(const CupsServer::PrintedJob& job, std::ostream* out);

// Local sockets where no CUPS server answers, in a temporary directory of their own.
class DeadServers {
 public:
  DeadServers();
  ~DeadServers();
  DeadServers(const DeadServers&) = delete;
  DeadServers& operator=(const DeadServers&) = delete;

  // A path with no socket at all.
  std::string missing() const { return directory_ + "/missing.sock"; }
  // A socket that nothing listens on: connections are refused.
  std::string refusing() const { return directory_ + "/refusing.sock"; }
  // A socket that takes connections and never answers them.
  std::string silent() const { return directory_ + "/silent.sock"; }

 private:
  std::string directory_;
  int silent_fd_ = -1;
};

}  // namespace kelvor::test_support
