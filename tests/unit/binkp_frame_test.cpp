#include "delivery/binkp_frame.h"
#include "delivery/binkp_trace.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace kelvor::delivery {
namespace {

std::vector<Frame> ReadAll(FrameReader& reader) {
  std::vector<Frame> frames;
  while (auto frame = reader.Next()) frames.push_back(*frame);
  return frames;
}

TEST(BinkpFrameTest, FramesAreHeaderThenBytes) {
  // The top bit of the big-endian length marks a command; its first byte is its number.
  EXPECT_EQ(CommandFrame(Command::kAdr, "1:3941/17"), std::string("\x80\x0A\x01"
                                                                  "1:3941/17",
                                                                  12));
  EXPECT_EQ(CommandFrame(Command::kEob, ""), std::string("\x80\x01\x05", 3));
  EXPECT_EQ(DataFrame("abc"), std::string("\x00\x03"
                                          "abc",
                                          5));
  const std::string big(0x7FFF, 'x');
  EXPECT_EQ(DataFrame(big).substr(0, 2), "\x7F\xFF");
  EXPECT_EQ(DataFrame(big + "y").size(), 2 + big.size());  // cut to one frame's room
  EXPECT_EQ(CommandFrame(Command::kNul, big).substr(0, 2), "\xFF\xFF");
}

TEST(BinkpFrameTest, ReaderTakesFramesHoweverTheBytesArrive) {
  const std::string stream = CommandFrame(Command::kNul, "SYS The Lantern Room") +
                             DataFrame("packet bytes") + CommandFrame(Command::kOk, "non-secure") +
                             DataFrame("") +
                             std::string(
                                 "\x80\x06\x06"
                                 "A 1 2\0",
                                 8);
  for (std::size_t piece : {stream.size(), std::size_t{1}, std::size_t{3}, std::size_t{7}}) {
    FrameReader reader;
    std::vector<Frame> frames;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      reader.Feed(std::string_view(stream).substr(at, piece));
      for (const Frame& frame : ReadAll(reader)) frames.push_back(frame);
    }
    ASSERT_EQ(frames.size(), 5U) << "pieces of " << piece;
    EXPECT_TRUE(frames[0].Is(Command::kNul));
    EXPECT_EQ(frames[0].data, "SYS The Lantern Room");
    EXPECT_FALSE(frames[1].is_command);
    EXPECT_EQ(frames[1].data, "packet bytes");
    EXPECT_TRUE(frames[2].Is(Command::kOk));
    EXPECT_EQ(frames[2].data, "non-secure");
    EXPECT_FALSE(frames[3].is_command);
    EXPECT_EQ(frames[3].data, "");
    EXPECT_TRUE(frames[4].Is(Command::kGot));
    EXPECT_EQ(frames[4].data, "A 1 2");  // the closing NUL some mailers send is dropped
    EXPECT_EQ(reader.buffered(), 0U);
  }
}

TEST(BinkpFrameTest, PartFrameWaitsAndUnknownCommandsPassThrough) {
  FrameReader reader;
  reader.Feed(std::string("\x80\x05\x63xy", 5));  // command 99, two of its four bytes
  EXPECT_FALSE(reader.Next().has_value());
  reader.Feed("zw");
  const auto frame = reader.Next();
  ASSERT_TRUE(frame.has_value());
  EXPECT_EQ(frame->command, 99);
  EXPECT_EQ(frame->data, "xyzw");
}

TEST(BinkpFrameTest, CommandFrameWithoutCommandIsRefused) {
  FrameReader reader;
  reader.Feed(std::string("\x80\x00", 2));
  EXPECT_THROW(reader.Next(), FrameError);
}

// The trace names each command and sizes each data frame; the other side's text is shown
// printable and cut.
TEST(BinkpTraceTest, FramesAreNamedOrSized) {
  struct Case {
    Frame frame;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {{true, 0, "SYS The Lantern Room"}, "M_NUL SYS The Lantern Room"},
      {{true, 1, "1:3941/17@fidonet"}, "M_ADR 1:3941/17@fidonet"},
      {{true, 2, "-"}, "M_PWD -"},
      {{true, 3, "SMITH.APP 565 1766000000 0"}, "M_FILE SMITH.APP 565 1766000000 0"},
      {{true, 4, "non-secure"}, "M_OK non-secure"},
      {{true, 5, ""}, "M_EOB"},
      {{true, 6, "SMITH.APP 565 1766000000"}, "M_GOT SMITH.APP 565 1766000000"},
      {{true, 7, "go away"}, "M_ERR go away"},
      {{true, 8, "too busy"}, "M_BSY too busy"},
      {{true, 9, "SMITH.APP 565 1766000000 100"}, "M_GET SMITH.APP 565 1766000000 100"},
      {{true, 10, "SMITH.APP 565 1766000000"}, "M_SKIP SMITH.APP 565 1766000000"},
      {{true, 42, "what"}, "command 42 what"},
      {{true, 0, "SYS \x1b[2J\x84"}, "M_NUL SYS ?[2J?"},
      {{true, 0, std::string(250, 'x')}, "M_NUL " + std::string(kMostTracedArgument, 'x') + "..."},
      {{false, 0, std::string(8192, '\0')}, "data, 8192 bytes"},
      {{false, 0, "x"}, "data, 1 byte"},
      {{false, 0, ""}, "data, 0 bytes"},
  };
  for (const Case& c : cases) EXPECT_EQ(DescribedFrame(c.frame), c.shown) << c.shown;
}

}  // namespace
}  // namespace kelvor::delivery
