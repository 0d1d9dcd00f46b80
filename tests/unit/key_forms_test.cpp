#include "terminal/key_forms.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <utility>

#include "terminal/key_decoder.h"

// The key forms as data: each form named once, every key with its codes, and the decoder
// reading every form the tables hold.
namespace kelvor::terminal::key_forms {
namespace {

std::string Decoded(const std::string& bytes) {
  KeyDecoder decoder;
  decoder.Feed(bytes);
  decoder.TimedOut();
  std::string keys;
  for (std::string key = decoder.Next(); !key.empty(); key = decoder.Next()) keys += key;
  return keys;
}

TEST(KeyFormsTest, NoFormIsNamedTwice) {
  std::set<int> numbers;
  for (const TildeForm& form : kTildeForms) {
    EXPECT_TRUE(numbers.insert(form.number).second) << "CSI " << form.number << " ~";
  }
  std::set<std::pair<char, bool>> letters;  // {final, SS3}
  for (const LetterForm& form : kLetterForms) {
    const bool csi = form.introducer != Introducer::kSs3;
    const bool ss3 = form.introducer != Introducer::kCsi;
    if (csi) {
      EXPECT_TRUE(letters.insert({form.final, false}).second) << "CSI " << form.final;
    }
    if (ss3) {
      EXPECT_TRUE(letters.insert({form.final, true}).second) << "SS3 " << form.final;
    }
  }
  std::set<char> keypad;
  for (const KeypadForm& form : kKeypadForms) {
    EXPECT_TRUE(keypad.insert(form.final).second) << "SS3 " << form.final;
    EXPECT_FALSE(letters.contains({form.final, true})) << "SS3 " << form.final << " twice";
  }
}

TEST(KeyFormsTest, EveryKeyButTheFunctionKeysHasOneRowOfCodesAndShiftGivesThePlainKey) {
  std::set<Base> seen;
  for (const KeyCodes& codes : kKeyCodes) {
    EXPECT_NE(codes.base, Base::kF);
    EXPECT_TRUE(seen.insert(codes.base).second) << "a second row";
    EXPECT_EQ(codes.by_modifier[1], codes.by_modifier[0]) << "Shift differs from the plain key";
  }
  // Every key a form names has its row.
  for (const TildeForm& form : kTildeForms) {
    if (form.named.base != Base::kF) {
      EXPECT_TRUE(seen.contains(form.named.base)) << form.number;
    }
  }
  for (const LetterForm& form : kLetterForms) {
    if (form.named.base != Base::kF) {
      EXPECT_TRUE(seen.contains(form.named.base)) << form.final;
    }
  }
}

// Each form, plain and with each modifier parameter xterm sends, reaches the key its row
// names through the decoder's grammar.
TEST(KeyFormsTest, TheDecoderReadsEveryFormInTheTables) {
  const std::pair<std::string, int> modifiers[] = {
      {"", 0}, {";2", kShift}, {";3", kAlt}, {";5", kCtrl}, {";6", kCtrl | kShift}};
  for (const TildeForm& form : kTildeForms) {
    for (const auto& [parameter, bits] : modifiers) {
      const std::string bytes = "\x1b[" + std::to_string(form.number) + parameter + "~";
      SCOPED_TRACE(bytes.substr(1));
      EXPECT_EQ(Decoded(bytes), Resolve(form.named, bits));
    }
  }
  for (const LetterForm& form : kLetterForms) {
    for (const char* introducer : {"\x1b[", "\x1bO"}) {
      const bool ss3 = introducer[1] == 'O';
      if (form.introducer == (ss3 ? Introducer::kCsi : Introducer::kSs3)) continue;
      const std::string plain = introducer + std::string(1, form.final);
      SCOPED_TRACE(plain.substr(1));
      EXPECT_EQ(Decoded(plain), Resolve(form.named, 0));
      if (!ss3) {
        EXPECT_EQ(Decoded("\x1b[1;5" + std::string(1, form.final)), Resolve(form.named, kCtrl));
      }
    }
  }
  for (const KeypadForm& form : kKeypadForms) {
    EXPECT_EQ(Decoded(std::string("\x1bO") + form.final), std::string(1, form.character))
        << "SS3 " << form.final;
  }
}

}  // namespace
}  // namespace kelvor::terminal::key_forms
