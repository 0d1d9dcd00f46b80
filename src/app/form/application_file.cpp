#include "app/form/application_file.h"

namespace kelvor::form {

void WriteApplicationFile(console::Console& console, const ApplicantRecord& record,
                          const network::NetworkSettings& settings) {
  constexpr int kChannel = 1;
  console.OpenOutput(kChannel, ApplicationFileName(record));
  const auto line = [&](std::string_view text) { console.WriteText(kChannel, text, true); };
  console.WriteText(kChannel, settings.Expand("<YOURNET> Application for "), false);
  console.WriteText(kChannel, record[Field::kFirstName], false);
  console.WriteText(kChannel, " ", false);
  line(record[Field::kLastName]);
  line(settings.Expand("Please send this application to <Echo Coord.> at"));
  line(settings.Expand("<Your NEC's BBS>. FidoNET number <NECs Node Number>,"));
  line(settings.Expand("or upload it to the BBS at <NECs BBS Phone Number>."));
  line("");
  line(" ");
  line(std::string(55, '_'));
  line(" ");
  for (const FieldLayout& layout : kFieldLayouts) {
    line(std::string(layout.file_label) + record[layout.field]);
  }
  line("");
  console.Close(kChannel);
}

}  // namespace kelvor::form
