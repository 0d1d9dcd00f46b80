#pragma once

namespace kelvor::test_support {

// A TCP socket bound to a port of the kernel's choosing on 127.0.0.1, not yet listening; the
// port is stored in `port`. Throws std::runtime_error when no port can be had.
int BoundLoopbackSocket(int& port);

}  // namespace kelvor::test_support
