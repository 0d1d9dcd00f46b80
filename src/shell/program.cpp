#include "shell/program.h"

#include "console/program_end.h"
#include "shell/menu_navigation.h"

namespace kelvor::shell {
namespace {

// The screen sequences that are not menu waits; each names where control continues.
EntryPoint RunSequence(console::Console& console, EntryPoint entry) {
  switch (entry) {
    case EntryPoint::ExitScreen:
      console.EndProgram();  // the screen stays as it is
    default:
      return EntryPoint::Start;
  }
}

}  // namespace

int RunProgram(console::Console& console, const NetworkSettings& settings) {
  try {
    EntryPoint next = EntryPoint::Start;
    for (;;) {
      if (const auto state = DrawEntryPoint(console, settings, next)) {
        next = WaitInMenu(console, *state);
      } else {
        next = RunSequence(console, next);
      }
    }
  } catch (const console::ProgramEnd& end) {
    return end.status;
  }
}

}  // namespace kelvor::shell
