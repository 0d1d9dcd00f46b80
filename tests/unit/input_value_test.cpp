#include "console/input_value.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace kelvor::console {
namespace {

TEST(InputValueTest, OneValueOrAskAgain) {
  struct Case {
    const char* line;
    std::optional<std::string> value;  // nullopt: "Redo from start"
  };
  const Case cases[] = {
      {"", ""},
      {"   \t ", ""},
      {" \t\n hello", "hello"},
      {"hello   ", "hello"},
      {"hello\t", "hello\t"},  // only blanks are trimmed
      {"two words", "two words"},
      {"a\"b", "a\"b"},  // a quote inside a value is a character
      {"a,b", std::nullopt},
      {"a,", std::nullopt},
      {",", std::nullopt},
      {"  ,a", std::nullopt},
      {"\"a,b\"", "a,b"},
      {"  \"  padded  \" \t", "  padded  "},
      {"\"unclosed, to the end ", "unclosed, to the end "},
      {"\"\"", ""},
      {"\"q\"x", std::nullopt},
      {"\"q\",x", std::nullopt},
      {"\"q\",", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ReadInputValue(c.line), c.value) << '[' << c.line << ']';
  }
}

}  // namespace
}  // namespace kelvor::console
