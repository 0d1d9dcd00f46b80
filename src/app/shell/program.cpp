#include "app/shell/program.h"

#include "app/echolist/echo_list_screens.h"
#include "app/errors/error_handler.h"
#include "app/form/applicant_record.h"
#include "app/form/application_file.h"
#include "app/form/entry_form.h"
#include "app/shell/exit_screen.h"
#include "app/shell/menu_navigation.h"
#include "console/program_end.h"

namespace kelvor::shell {
namespace {

// The screen sequences that are not menu waits; each names where control continues.
EntryPoint RunSequence(console::Console& console, const network::NetworkProfile& profile,
                       std::string_view program, form::ApplicantRecord& record, EntryPoint entry) {
  const network::NetworkSettings& settings = profile.settings;
  switch (entry) {
    case EntryPoint::kEntryForm:
      switch (form::RunEntryForm(console, record)) {
        case form::Confirmation::kWrite:
          return EntryPoint::kApplicationFile;
        case form::Confirmation::kTypeAgain:
          return EntryPoint::kEntryForm;
        case form::Confirmation::kAbandon:
          return EntryPoint::kMainScreen;
      }
      break;
    case EntryPoint::kApplicationFile:
      form::WriteApplicationFile(console, record, settings);
      return EntryPoint::kStart;
    case EntryPoint::kViewEchoList:
      echolist::ViewEchoList(console, profile.echo_list, settings);
      return EntryPoint::kStart;
    case EntryPoint::kPrintEchoList:
      echolist::PrintEchoList(console, profile.echo_list);
      return EntryPoint::kStart;
    case EntryPoint::kExitScreen:
      ShowExitScreen(console, record, settings, program);
    default:
      break;
  }
  return EntryPoint::kStart;
}

}  // namespace

int RunProgram(console::Console& console, const network::NetworkProfile& profile,
               std::string_view program) {
  form::ApplicantRecord record;
  try {
    errors::InstallErrorHandler(console);
    EntryPoint next = EntryPoint::kStart;
    for (;;) {
      if (const auto state = DrawEntryPoint(console, profile.settings, next)) {
        next = WaitInMenu(console, *state);
      } else {
        next = RunSequence(console, profile, program, record, next);
      }
    }
  } catch (const console::ProgramEnd& end) {
    return end.status;
  }
}

}  // namespace kelvor::shell
