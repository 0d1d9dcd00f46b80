#pragma once

#include <cstddef>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace kelvor::profile {

enum class Severity { kError, kWarning, kNote };

// One thing the build of a profile has to say, at a file and line so an editor can jump to
// it.
struct Diagnostic {
  Severity severity = Severity::kError;
  std::string file;
  int line = 0;  // 0: about the file (or folder) as a whole
  std::string reason;

  // "network.conf:3", or the file alone.
  std::string Location() const;
  // "network.conf:3: error: reason", as compilers write it.
  std::string Message() const;

  bool operator==(const Diagnostic&) const = default;
};

// A network profile that cannot be built into the program: every error found in it. The
// text (what()) is each error as "network.conf:3: reason", one a line.
class ProfileError : public std::runtime_error {
 public:
  ProfileError(std::string_view file, int line, std::string_view reason);
  // At least one error; the warnings and notes found with them are kept for the report.
  explicit ProfileError(std::vector<Diagnostic> found);

  const std::vector<Diagnostic>& errors() const { return errors_; }
  // The errors with the warnings and notes, in order.
  const std::vector<Diagnostic>& found() const { return found_; }

 private:
  std::vector<Diagnostic> found_;
  std::vector<Diagnostic> errors_;
};

// What the reading of a profile has found so far: a fault in one line does not hide those in
// the lines after it.
class Diagnostics {
 public:
  void Add(Severity severity, std::string_view file, int line, std::string reason);
  void Add(const ProfileError& error);  // its errors
  bool HasErrors() const;

  // Throws a ProfileError with all that was found, if there is an error.
  void ThrowIfErrors() const;
  // The warnings and notes.
  std::vector<Diagnostic> Remarks() const;

 private:
  // In the order of the files as first named, then of their lines.
  std::vector<Diagnostic> Sorted() const;

  std::vector<Diagnostic> found_;
};

// The build's messages: every diagnostic, in order, but at most `most_errors` errors and then
// a line that counts the rest.
std::vector<std::string> ReportLines(const std::vector<Diagnostic>& diagnostics,
                                     std::size_t most_errors);

}  // namespace kelvor::profile
