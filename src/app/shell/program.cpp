#include "app/shell/program.h"

#include "app/echolist/echo_list_screens.h"
#include "app/errors/error_handler.h"
#include "app/form/applicant_record.h"
#include "app/form/application_file.h"
#include "app/form/entry_form.h"
#include "app/online/idle_end.h"
#include "app/online/intake_closed.h"
#include "app/online/time_limit_end.h"
#include "app/shell/exit_screen.h"
#include "app/shell/menu_navigation.h"
#include "app/shell/online_exit_screen.h"
#include "console/program_end.h"

#include <ctime>
#include <utility>

namespace kelvor::shell {
namespace {

// The screen sequences that are not menu waits; each names where control continues.
// Writes the application; online it goes into the intake folder and into the log.
void WriteApplication(console::Console& console, const network::NetworkSettings& settings,
                      const form::ApplicantRecord& record, online::OnlineSession* online) {
  if (online == nullptr) {
    form::WriteApplicationFile(console, record, settings);
    return;
  }
  const int stored_before = online->files.StoredCount();
  form::WriteApplicationFile(console, record, settings);
  if (online->files.StoredCount() == stored_before) return;
  online->log.Record(
      {.file = online->files.StoredName().value_or(""),
       .receipt = online->files.StoredReceipt().value_or(""),
       .applicant = record[form::Field::kFirstName] + " " + record[form::Field::kLastName],
       .bbs = record[form::Field::kBbsName],
       .time = std::time(nullptr),
       .node = online->door ? std::optional(online->door->node) : std::nullopt});
}

// The fields' first texts: empty, but for a BBS's caller their name.
form::ApplicantRecord StartingValues(const online::OnlineSession* online) {
  form::ApplicantRecord values;
  if (online != nullptr && online->door) {
    values[form::Field::kFirstName] = online->door->first_name;
    values[form::Field::kLastName] = online->door->last_name;
  }
  return values;
}

EntryPoint RunSequence(console::Console& console, const network::NetworkProfile& profile,
                       std::string_view program, form::ApplicantRecord& record, EntryPoint entry,
                       online::OnlineSession* online) {
  const network::NetworkSettings& settings = profile.settings;
  switch (entry) {
    case EntryPoint::kEntryForm:
      switch (form::RunEntryForm(console, record, StartingValues(online))) {
        case form::Confirmation::kWrite:
          return EntryPoint::kApplicationFile;
        case form::Confirmation::kTypeAgain:
          return EntryPoint::kEntryForm;
        case form::Confirmation::kAbandon:
          return EntryPoint::kMainScreen;
      }
      break;
    case EntryPoint::kApplicationFile:
      WriteApplication(console, settings, record, online);
      return EntryPoint::kStart;
    case EntryPoint::kViewEchoList:
      echolist::ViewEchoList(console, profile.echo_list, settings);
      return EntryPoint::kStart;
    case EntryPoint::kPrintEchoList:
      // A caller's print-out would come out of the coordinator's printer.
      if (online != nullptr) {
        echolist::ShowPrintingUnavailable(console);
      } else {
        echolist::PrintEchoList(console, profile.echo_list);
      }
      return EntryPoint::kStart;
    case EntryPoint::kExitScreen:
      if (online != nullptr) {
        ShowOnlineExitScreen(console, online->files.StoredReceipt(), settings,
                             /*wait_for_key=*/online->door.has_value());
      }
      ShowExitScreen(console, record, settings, program);
      break;
    // The menus and their drop-downs: DrawEntryPoint draws them and WaitInMenu waits there.
    case EntryPoint::kStart:
    case EntryPoint::kMainScreen:
    case EntryPoint::kBeginMenu:
    case EntryPoint::kExitItemSelected:
    case EntryPoint::kEchosMenu:
    case EntryPoint::kEchosDropDown:
    case EntryPoint::kPrintItemSelected:
    case EntryPoint::kExitTitleSelected:
      break;
  }
  return EntryPoint::kStart;
}

}  // namespace

int RunProgram(console::Console& console, const network::NetworkProfile& profile,
               std::string_view program, online::OnlineSession* online) {
  form::ApplicantRecord record;
  try {
    if (online != nullptr) {
      // Online the only operations that can fail are the intake folder's: a caller is told
      // plainly that no application can be taken, and the cause goes to the log.
      console.InstallErrorHandler([online](console::Console& failed, console::ErrorCode) {
        online::EndIntakeClosed(failed, online->files.StoredReceipt(),
                                /*wait_for_key=*/online->door.has_value());
      });
      console.SetSessionEnds(
          {.idle_limit = online->idle_limit, .session_end = online->End()},
          [limit = online->time_limit](console::Console& ending, console::KeyWait why) {
            if (why == console::KeyWait::kSessionOver) online::EndTimedOutSession(ending, limit);
            online::EndIdleSession(ending);
          });
      // A folder that cannot take an application is said before the caller types one.
      if (auto failure = online->files.CheckCanTake()) {
        console.RaiseError(failure->code, std::move(failure->cause));
      }
    }
    errors::InstallErrorHandler(console);
    EntryPoint next = EntryPoint::kStart;
    for (;;) {
      if (const auto state = DrawEntryPoint(console, profile.settings, next)) {
        next = WaitInMenu(console, *state);
      } else {
        next = RunSequence(console, profile, program, record, next, online);
      }
    }
  } catch (const console::ProgramEnd& end) {
    return end.status;
  }
}

}  // namespace kelvor::shell
