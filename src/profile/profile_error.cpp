#include "profile/profile_error.h"

#include <algorithm>
#include <utility>

namespace kelvor::profile {
namespace {

std::vector<Diagnostic> ErrorsOf(const std::vector<Diagnostic>& found) {
  std::vector<Diagnostic> errors;
  for (const Diagnostic& diagnostic : found) {
    if (diagnostic.severity == Severity::kError) errors.push_back(diagnostic);
  }
  return errors;
}

std::string Joined(const std::vector<Diagnostic>& errors) {
  std::string text;
  for (const Diagnostic& error : errors) {
    if (!text.empty()) text += '\n';
    text += error.Location() + ": " + error.reason;
  }
  return text;
}

std::string_view SeverityName(Severity severity) {
  switch (severity) {
    case Severity::kError:
      return "error";
    case Severity::kWarning:
      return "warning";
    case Severity::kNote:
      return "note";
  }
  return "error";
}

}  // namespace

std::string Diagnostic::Location() const {
  return line > 0 ? file + ":" + std::to_string(line) : file;
}

std::string Diagnostic::Message() const {
  return Location() + ": " + std::string(SeverityName(severity)) + ": " + reason;
}

ProfileError::ProfileError(std::string_view file, int line, std::string_view reason)
    : ProfileError(std::vector<Diagnostic>{
          {Severity::kError, std::string(file), line, std::string(reason)}}) {}

ProfileError::ProfileError(std::vector<Diagnostic> found)
    : std::runtime_error(Joined(ErrorsOf(found))),
      found_(std::move(found)),
      errors_(ErrorsOf(found_)) {}

void Diagnostics::Add(Severity severity, std::string_view file, int line, std::string reason) {
  found_.push_back({severity, std::string(file), line, std::move(reason)});
}

void Diagnostics::Add(const ProfileError& error) {
  found_.insert(found_.end(), error.found().begin(), error.found().end());
}

bool Diagnostics::HasErrors() const {
  return std::any_of(found_.begin(), found_.end(),
                     [](const Diagnostic& found) { return found.severity == Severity::kError; });
}

void Diagnostics::ThrowIfErrors() const {
  if (HasErrors()) throw ProfileError(Sorted());
}

std::vector<Diagnostic> Diagnostics::Remarks() const {
  std::vector<Diagnostic> remarks;
  for (Diagnostic& found : Sorted()) {
    if (found.severity != Severity::kError) remarks.push_back(std::move(found));
  }
  return remarks;
}

std::vector<Diagnostic> Diagnostics::Sorted() const {
  std::vector<std::string_view> files;
  for (const Diagnostic& found : found_) {
    if (std::find(files.begin(), files.end(), found.file) == files.end()) {
      files.push_back(found.file);
    }
  }
  const auto rank = [&files](const Diagnostic& found) {
    return std::pair(std::find(files.begin(), files.end(), found.file) - files.begin(), found.line);
  };
  std::vector<Diagnostic> sorted = found_;
  std::stable_sort(sorted.begin(), sorted.end(),
                   [&rank](const Diagnostic& a, const Diagnostic& b) { return rank(a) < rank(b); });
  return sorted;
}

std::vector<std::string> ReportLines(const std::vector<Diagnostic>& diagnostics,
                                     std::size_t most_errors) {
  std::vector<std::string> lines;
  std::size_t errors = 0;
  for (const Diagnostic& diagnostic : diagnostics) {
    if (diagnostic.severity == Severity::kError && ++errors > most_errors) continue;
    lines.push_back(diagnostic.Message());
  }
  if (errors > most_errors) {
    const std::size_t more = errors - most_errors;
    lines.push_back("... and " + std::to_string(more) +
                    (more == 1 ? " more error" : " more errors") + " (" + std::to_string(errors) +
                    " in all)");
  }
  return lines;
}

}  // namespace kelvor::profile
