#pragma once

#include <string>
#include <vector>

#include "network/network_profile.h"
#include "screen/screen.h"

// The fixed session every measurement replays: the start, every move between the menus, the
// entry form with its twelve fields typed key by key, the confirmation, the echo list pages
// and the exit screen. The echo list has as many pages as the network's list needs.
namespace kelvor::bench {

// A named part of the session and the PC key strings it types.
struct SessionStep {
  std::string name;
  std::vector<std::string> keys;
};

// One step and the screens the program presents during it: one after each key (the first
// step, the start, has no keys and the one screen of the first wait).
struct PresentedStep {
  std::string name;
  std::vector<screen::Screen> frames;
};

std::vector<SessionStep> SessionSteps(const network::NetworkProfile& profile);

// Every key of the session, in order.
std::vector<std::string> SessionKeys(const network::NetworkProfile& profile);

// The keys that print the echo list from the main screen and come back to it once the
// print-out's notice is answered.
std::vector<std::string> PrintKeys();

// Runs the session in-process (inside a temporary directory, for the file it writes) and
// splits the presented screens by step. The last frame is the exit screen the program ends
// on. Throws when the program does not wait once per key or does not end on the last one.
std::vector<PresentedStep> PresentSession(const network::NetworkProfile& profile);

}  // namespace kelvor::bench
