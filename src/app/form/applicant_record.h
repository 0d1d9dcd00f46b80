#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kelvor::form {

// The twelve fields the applicant types, in the order the form asks for them. Values are
// code page 437 text exactly as typed; none is tested, trimmed or required.
enum class Field {
  kFirstName,
  kLastName,
  kStreetAddress,
  kCity,
  kState,
  kBbsName,
  kBbsNumber,
  kVoiceNumber,
  kModemSpeed,
  kMailer,
  kAlias,
  kBbsSoftware,
};
inline constexpr int kFieldCount = 12;

struct FieldLayout {
  Field field;
  int row;  // the form row of its label and input area
  std::string_view screen_label;
  std::string_view file_label;  // always 16 characters
};

inline constexpr std::array<FieldLayout, kFieldCount> kFieldLayouts = {{
    {Field::kFirstName, 7, "FIRST name: ", "First Name:     "},
    {Field::kLastName, 8, "LAST name: ", "Last Name :     "},
    {Field::kStreetAddress, 9, "Your STREET address: ", "Street Address: "},
    {Field::kCity, 10, "Your CITY: ", "City:           "},
    {Field::kState, 11, "Your STATE: ", "State:          "},
    {Field::kBbsName, 12, "Name of your BBS: ", "BBS Name:       "},
    {Field::kBbsNumber, 13, "Your BBS phone number: ", "BBS Number:     "},
    {Field::kVoiceNumber, 14, "Your VOICE phone number: ", "Voice Number:   "},
    {Field::kModemSpeed, 15, "Your MODEM speed: ", "Modem Speed:    "},
    {Field::kMailer, 16, "What MAILER you use: ", "Mailer:         "},
    {Field::kAlias, 17, "What ALIAS you use: ", "Alias:          "},
    {Field::kBbsSoftware, 18, "Your BBS SOFTWARE: ", "BBS Software:   "},
}};

// Lives for the whole run: the form fills it, the file and the exit screen read it.
class ApplicantRecord {
 public:
  const std::string& operator[](Field field) const { return values_[Index(field)]; }
  std::string& operator[](Field field) { return values_[Index(field)]; }

 private:
  static std::size_t Index(Field field) { return static_cast<std::size_t>(field); }
  std::array<std::string, kFieldCount> values_;
};

// The application file's name as formed from the last name: its first 8 characters, then
// ".APP", in the case it was typed.
std::string ApplicationFileName(const ApplicantRecord& record);

}  // namespace kelvor::form
