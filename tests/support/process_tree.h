#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// What a server started for its callers, seen from outside: the processes beneath it and
// what they were given.
namespace kelvor::test_support {

// The processes below ancestor (its children, theirs, ...) that run the program at path;
// every one of them for an empty path.
std::vector<pid_t> DescendantsRunning(pid_t ancestor, const std::string& path);

// The program a running process runs, by its full path; "" once it has ended.
std::string ProgramOf(pid_t pid);

// The environment of a running process, one NAME=value entry each; empty when it cannot be
// read.
std::vector<std::string> EnvironmentOf(pid_t pid);

}  // namespace kelvor::test_support
