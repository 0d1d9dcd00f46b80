#include "terminal/terminfo.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <string>

#include "support/temp_directory.h"

#include <term.h>  // last: it defines macros with common names

namespace kelvor::terminal {
namespace {

std::string X(unsigned char scan) {
  return std::string{'\0', static_cast<char>(scan)};
}

// The key strings TerminfoKeys gives for a terminal type, from the machine's terminfo.
class TerminfoKeysTest : public ::testing::Test {
 protected:
  // False (and the test skipped) when the machine lacks the entry.
  bool Load(const char* name) {
    const int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    int error = 0;
    const bool loaded = setupterm(const_cast<char*>(name), fd, &error) == 0;
    close(fd);
    if (!loaded) return false;
    for (const auto& [sequence, key] : TerminfoKeys()) {
      EXPECT_GE(sequence.size(), 2u) << "a one-byte string: " << key;
      keys_.emplace(sequence, key);  // the first for a sequence counts, as in the decoder
    }
    del_curterm(cur_term);
    return true;
  }
  // The key string for a sequence, "(none)" when TerminfoKeys gives none.
  std::string Key(const std::string& sequence) const {
    const auto found = keys_.find(sequence);
    return found == keys_.end() ? "(none)" : found->second;
  }
  std::map<std::string, std::string> keys_;
};

TEST_F(TerminfoKeysTest, Xterm256Color) {
  if (!Load("xterm-256color")) GTEST_SKIP() << "no terminfo entry for xterm-256color";
  EXPECT_EQ(Key("\x1bOA"), X(0x48));      // kcuu1 (the entry's keypad-transmit form)
  EXPECT_EQ(Key("\x1bOP"), X(0x3B));      // kf1
  EXPECT_EQ(Key("\x1b[24~"), X(0x86));    // kf12
  EXPECT_EQ(Key("\x1b[1;2P"), X(0x54));   // kf13: Shift-F1
  EXPECT_EQ(Key("\x1b[24;2~"), X(0x88));  // kf24: Shift-F12
  EXPECT_EQ(Key("\x1b[1;5P"), X(0x5E));   // kf25: Ctrl-F1
  EXPECT_EQ(Key("\x1b[1;3P"), X(0x68));   // kf49: Alt-F1
  EXPECT_EQ(Key("\x1b[24;3~"), X(0x8C));  // kf60: Alt-F12
  EXPECT_EQ(Key("\x1b[1;5D"), X(0x73));   // kLFT5
  EXPECT_EQ(Key("\x1b[5;5~"), X(0x84));   // kPRV5
  EXPECT_EQ(Key("\x1b[Z"), X(0x0F));      // kcbt
  EXPECT_EQ(Key("\x1b[1;5A"), "");        // kUP5: dropped
  EXPECT_EQ(Key("\x1bOu"), "");           // kb2: dropped
  EXPECT_EQ(Key("\x1b[1;6P"), "(none)");  // kf37 (Ctrl-Shift-F1) is not read
}

TEST_F(TerminfoKeysTest, LinuxConsole) {
  if (!Load("linux")) GTEST_SKIP() << "no terminfo entry for linux";
  EXPECT_EQ(Key("\x1b[[A"), X(0x3B));  // kf1
  EXPECT_EQ(Key("\x1b[[E"), X(0x3F));  // kf5
  EXPECT_EQ(Key("\x1b[1~"), X(0x47));  // khome
  EXPECT_EQ(Key("\x1b[4~"), X(0x4F));  // kend
  EXPECT_EQ(Key("\x1b\t"), X(0x0F));   // kcbt
  // Shift adds ten on the console: kf13 (F13) is Shift-F3, kf20 Shift-F10.
  EXPECT_EQ(Key("\x1b[25~"), X(0x56));
  EXPECT_EQ(Key("\x1b[34~"), X(0x5D));
  EXPECT_EQ(Key("\x1b[G"), "");      // kb2
  EXPECT_EQ(Key("\x7f"), "(none)");  // kbs, one byte
}

TEST_F(TerminfoKeysTest, Rxvt) {
  if (!Load("rxvt")) GTEST_SKIP() << "no terminfo entry for rxvt";
  EXPECT_EQ(Key("\x1b[7~"), X(0x47));    // khome
  EXPECT_EQ(Key("\x1b[25~"), X(0x56));   // kf13: Shift-F3
  EXPECT_EQ(Key("\x1b[23$"), X(0x87));   // kf21: Shift-F11
  EXPECT_EQ(Key("\x1b[24$"), X(0x88));   // kf22: Shift-F12
  EXPECT_EQ(Key("\x1b[11^"), "(none)");  // kf23, rxvt's Ctrl-F1: left to the decoder
  EXPECT_EQ(Key("\x1bOd"), X(0x73));     // kLFT5
  EXPECT_EQ(Key("\x1bOa"), "");          // kUP5
}

// Entries that differ from an ANSI one in one capability each, compiled with tic into a
// private terminfo directory.
constexpr const char* kTestEntries = R"(kelvor-ansi|the ANSI forms the renderer sends,
	colors#8, cup=\E[%i%p1%d;%p2%dH, el=\E[K, setab=\E[4%p1%dm, setaf=\E[3%p1%dm, sgr0=\E[m,
kelvor-padded|ANSI with padding and a charset shift beside the reset,
	cup=\E[%i%p1%d;%p2%dH$<5>, el=\E[K$<3>, sgr0=\E(B\E[0;10m$<2>,
kelvor-8bit|the 8-bit CSI,
	cup=\233%i%p1%d;%p2%dH, el=\233K, sgr0=\233m,
kelvor-el|another erase to the line's end,
	cup=\E[%i%p1%d;%p2%dH, el=\EK, sgr0=\E[m,
kelvor-no-reset|an sgr0 that resets nothing,
	cup=\E[%i%p1%d;%p2%dH, el=\E[K, sgr0=\E[1m,
kelvor-no-sgr0|no sgr0 at all,
	cup=\E[%i%p1%d;%p2%dH, el=\E[K,
kelvor-colour|colours that are no SGR,
	colors#8, cup=\E[%i%p1%d;%p2%dH, el=\E[K, setaf=\E%p1%dC, sgr0=\E[m,
)";

// Whether each entry is taken as one the renderer's fixed ANSI sequences drive.
TEST(TerminfoAnsiTest, OnlyEntriesWithTheAnsiFormsPass) {
  const test_support::TempDirectory directory;
  const std::string source = directory.path() + "/entries.src";
  {
    std::ofstream out(source);
    out << kTestEntries;
  }
  const std::string command = "tic -o '" + directory.path() + "' '" + source + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  struct Case {
    const char* term;
    bool private_entry;
    bool ansi;
  };
  const Case cases[] = {
      {"kelvor-ansi", true, true},      {"kelvor-padded", true, true},
      {"kelvor-8bit", true, false},     {"kelvor-el", true, false},
      {"kelvor-no-reset", true, false}, {"kelvor-no-sgr0", true, false},
      {"kelvor-colour", true, false},   {"xterm-256color", false, true},
      {"linux", false, true},           {"vt100", false, true},
      {"vt220", false, true},           {"rxvt-unicode-256color", false, true},
      {"tmux-256color", false, true},   {"ansi", false, true},
      {"vt52", false, false},
  };
  const char* saved = std::getenv("TERMINFO");
  const std::string previous = saved != nullptr ? saved : "";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    if (c.private_entry) {
      setenv("TERMINFO", directory.path().c_str(), 1);
    } else if (saved != nullptr) {
      setenv("TERMINFO", previous.c_str(), 1);
    } else {
      unsetenv("TERMINFO");
    }
    const int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    int error = 0;
    const bool loaded = setupterm(const_cast<char*>(c.term), fd, &error) == 0;
    close(fd);
    if (!loaded) {
      EXPECT_FALSE(c.private_entry) << "the private entry did not load";
      continue;  // the machine lacks the entry
    }
    EXPECT_EQ(TerminfoSpeaksAnsi(), c.ansi);
    del_curterm(cur_term);
  }
  if (saved != nullptr) {
    setenv("TERMINFO", previous.c_str(), 1);
  } else {
    unsetenv("TERMINFO");
  }
}

// What an entry says of colours: the count, and 24-bit colour by ncurses' RGB (a flag or a
// number) or tmux's Tc, which are extended capabilities (tic -x).
TEST(TerminfoColoursTest, CountAndTwentyFourBitColour) {
  const test_support::TempDirectory directory;
  const std::string source = directory.path() + "/colours.src";
  std::ofstream(source)
      << "kelvor-rgb|RGB as a flag,\n\tRGB, colors#256, use=kelvor-ansi,\n"
         "kelvor-rgb-bits|RGB as the bits per colour,\n\tRGB#8, use=kelvor-ansi,\n"
         "kelvor-tc|tmux's Tc,\n\tTc, use=kelvor-ansi,\n"
         "kelvor-plain|no colour count,\n\tcup=\\E[%i%p1%d;%p2%dH,\n"
      << kTestEntries;
  const std::string command = "tic -x -o '" + directory.path() + "' '" + source + "' 2>&1";
  ASSERT_EQ(std::system(command.c_str()), 0) << command;
  struct Case {
    const char* term;
    int colours;
    bool declares_24_bit;
  };
  const Case cases[] = {{"kelvor-rgb", 256, true},
                        {"kelvor-rgb-bits", 8, true},
                        {"kelvor-tc", 8, true},
                        {"kelvor-ansi", 8, false},
                        {"kelvor-plain", 8, false}};
  const char* saved = std::getenv("TERMINFO");
  const std::string previous = saved != nullptr ? saved : "";
  setenv("TERMINFO", directory.path().c_str(), 1);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.term);
    const int fd = open("/dev/null", O_RDWR | O_CLOEXEC);
    int error = 0;
    const bool loaded = setupterm(const_cast<char*>(c.term), fd, &error) == 0;
    close(fd);
    ASSERT_TRUE(loaded);
    ColourFacts facts;
    ReadTerminfoColours(facts);
    EXPECT_EQ(facts.colours, c.colours);
    EXPECT_EQ(facts.declares_24_bit, c.declares_24_bit);
    del_curterm(cur_term);
  }
  if (saved != nullptr) {
    setenv("TERMINFO", previous.c_str(), 1);
  } else {
    unsetenv("TERMINFO");
  }
}

}  // namespace
}  // namespace kelvor::terminal
