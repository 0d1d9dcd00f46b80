#include "console/output_files.h"

// Placeholder until the file channels land.
namespace kelvor::console {

OutputFiles::OutputFiles(RaiseError) {}
OutputFiles::~OutputFiles() = default;
void OutputFiles::Open(int, std::string_view) {}
void OutputFiles::Write(int, std::string_view, bool) {}
void OutputFiles::Close(int) {}
void OutputFiles::CloseAll(bool) {}

}  // namespace kelvor::console
