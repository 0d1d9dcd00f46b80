#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "network/settings_table.h"

// The settings table: what every row must be for the reader, the expansion and the generated
// source to work from it alone.
namespace kelvor::network {
namespace {

TEST(SettingsTableTest, NamesAndTokensAreEachOnceAndTokensBracketed) {
  std::set<std::string_view> names;
  std::set<std::string_view> tokens;
  for (const Setting& setting : kSettings) {
    EXPECT_TRUE(names.insert(setting.name).second) << setting.name << " is in two rows";
    EXPECT_EQ(FindSetting(setting.name), &setting);
    for (const std::string_view token : setting.tokens) {
      if (token.empty()) continue;
      // Bracketed, no token can be the start of another: Expand takes the first that matches.
      EXPECT_TRUE(token.size() > 2 && token.front() == '<' && token.back() == '>' &&
                  token.substr(1, token.size() - 2).find_first_of("<>") == token.npos)
          << token;
      EXPECT_TRUE(tokens.insert(token).second) << token << " stands for two settings";
    }
  }
  EXPECT_EQ(FindSetting("echo_list"), nullptr) << "the reader's own, no value of the program";
}

TEST(SettingsTableTest, EveryValueGoesThroughTheGeneratedFormUnchanged) {
  NetworkSettings given;
  for (const Setting& setting : kSettings) {
    SetValue(given, setting, "value of " + std::string(setting.name));
  }
  std::vector<GivenValue> values;
  for (const Setting& setting : kSettings) {
    const std::string* value = ValueOf(given, setting);
    ASSERT_NE(value, nullptr) << setting.name;
    EXPECT_EQ(*value, "value of " + std::string(setting.name));
    values.push_back({setting.name, *value});
  }
  EXPECT_TRUE(SettingsWith(values) == given);
}

TEST(SettingsTableTest, AValueLeftOutKeepsItsTokens) {
  const NetworkSettings none = SettingsWith({});
  EXPECT_TRUE(none == NetworkSettings{});
  for (const Setting& setting : kSettings) {
    if (ValueOf(none, setting) != nullptr) continue;  // one with a default of its own
    for (const std::string_view token : setting.tokens) {
      if (!token.empty()) {
        EXPECT_EQ(none.Expand(token), token);
      }
    }
  }
  NetworkSettings some;
  SetValue(some, *FindSetting("coordinator_node"), "1:2/3");
  EXPECT_EQ(some.Expand("<NECs BBS> at <NECs Nodenumber>, <NEC Nodenumber>"),
            "<NECs BBS> at 1:2/3, 1:2/3");
}

}  // namespace
}  // namespace kelvor::network
