#include "app/form/application_file.h"

#include "app/form/application_lines.h"

namespace kelvor::form {

void WriteApplicationFile(console::Console& console, const ApplicantRecord& record,
                          const network::NetworkSettings& settings) {
  constexpr int kChannel = 1;
  console.OpenOutput(kChannel, ApplicationFileName(record));
  for (const ApplicationLine& line : kApplicationLines) {
    switch (line.kind) {
      case LineKind::kTitle:
        // In four pieces: a failing write is raised once for each.
        console.WriteText(kChannel, settings.Expand(std::string(kTitleNetwork).append(kTitleWords)),
                          false);
        console.WriteText(kChannel, record[Field::kFirstName], false);
        console.WriteText(kChannel, " ", false);
        console.WriteText(kChannel, record[Field::kLastName], true);
        break;
      case LineKind::kNetworkText:
        console.WriteText(kChannel, settings.Expand(line.text), true);
        break;
      case LineKind::kFixed:
        console.WriteText(kChannel, line.text, true);
        break;
      case LineKind::kField:
        console.WriteText(kChannel, std::string(line.text) + record[line.field], true);
        break;
    }
  }
  console.Close(kChannel);
}

}  // namespace kelvor::form
