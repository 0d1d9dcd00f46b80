#include <gtest/gtest.h>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

#include "base/unique_fd.h"
#include "terminal/signals.h"

namespace kelvor::terminal {
namespace {

// Ctrl-Break arrives as SIGINT at any moment, also while the host takes the count of earlier
// ones: each is taken exactly once. A thread sends one SIGINT at a time to the thread that
// takes them, without pause, and waits until it has been taken before sending the next; a
// SIGINT that lands between the count being read and cleared would never be taken. (That
// window is a few instructions wide: a run catches a count read and cleared in two steps
// only by luck. The run holds the contract: none lost, none taken twice.)
TEST(SignalHandlersTest, EveryBreakIsTakenOnceWhereverItLands) {
  const base::UniqueFd display(open("/dev/null", O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(display.valid());
  SignalHandlers handlers(display.get(), termios{}, false);
  constexpr int kBreaks = 20000;
  std::atomic<int> taken{0};
  std::atomic<bool> done{false};
  int sent = 0;
  const pthread_t taker = pthread_self();
  std::thread sender([&] {
    for (; sent < kBreaks; ++sent) {
      pthread_kill(taker, SIGINT);
      const auto bound = std::chrono::steady_clock::now() + std::chrono::seconds(2);
      while (taken.load() <= sent && std::chrono::steady_clock::now() < bound) {
      }
      if (taken.load() <= sent) break;  // lost
    }
    done = true;
  });
  while (!done) taken += handlers.Take().breaks;
  sender.join();
  taken += handlers.Take().breaks;
  EXPECT_EQ(sent, kBreaks) << "a break was lost after " << sent;
  EXPECT_EQ(taken.load(), sent);
}

}  // namespace
}  // namespace kelvor::terminal
