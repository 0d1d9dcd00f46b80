#pragma once

#include <array>
#include <string>
#include <string_view>

namespace kelvor::form {

// The twelve fields the applicant types, in the order the form asks for them. Values are
// code page 437 text exactly as typed; none is tested, trimmed or required.
enum class Field {
  FirstName,
  LastName,
  StreetAddress,
  City,
  State,
  BbsName,
  BbsNumber,
  VoiceNumber,
  ModemSpeed,
  Mailer,
  Alias,
  BbsSoftware,
};
inline constexpr int kFieldCount = 12;

struct FieldLayout {
  Field field;
  int row;  // the form row of its label and input area
  std::string_view screen_label;
  std::string_view file_label;  // always 16 characters
};

inline constexpr std::array<FieldLayout, kFieldCount> kFieldLayouts = {{
    {Field::FirstName, 7, "FIRST name: ", "First Name:     "},
    {Field::LastName, 8, "LAST name: ", "Last Name :     "},
    {Field::StreetAddress, 9, "Your STREET address: ", "Street Address: "},
    {Field::City, 10, "Your CITY: ", "City:           "},
    {Field::State, 11, "Your STATE: ", "State:          "},
    {Field::BbsName, 12, "Name of your BBS: ", "BBS Name:       "},
    {Field::BbsNumber, 13, "Your BBS phone number: ", "BBS Number:     "},
    {Field::VoiceNumber, 14, "Your VOICE phone number: ", "Voice Number:   "},
    {Field::ModemSpeed, 15, "Your MODEM speed: ", "Modem Speed:    "},
    {Field::Mailer, 16, "What MAILER you use: ", "Mailer:         "},
    {Field::Alias, 17, "What ALIAS you use: ", "Alias:          "},
    {Field::BbsSoftware, 18, "Your BBS SOFTWARE: ", "BBS Software:   "},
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
