#include "app/applications/application_view.h"

#include <string_view>

#include "base/display_text.h"
#include "screen/cp437.h"

namespace kelvor::applications {
namespace {

// The file label without its padding and colon: "Last Name :     " is "Last Name".
std::string_view LabelOf(std::string_view file_label) {
  const auto trim = [&file_label] {
    while (!file_label.empty() && file_label.back() == ' ') file_label.remove_suffix(1);
  };
  trim();
  if (file_label.ends_with(':')) file_label.remove_suffix(1);
  trim();
  return file_label;
}

// "  Label:" padded so that every value starts in the same column; an empty value leaves
// no blanks after its label.
constexpr std::size_t kLabelColumns = 17;

std::string Labelled(std::string_view label, const std::string& value) {
  std::string line = "  " + std::string(label) + ":";
  if (value.empty()) return line + "\n";
  const std::size_t width = label.size() + 1;
  line += std::string(width < kLabelColumns ? kLabelColumns - width : 1, ' ');
  return line + value + "\n";
}

std::string HowItCame(const ReceivedApplication& entry) {
  std::string how(ArrivalName(entry.arrival));
  if (!entry.address.empty()) how += ", netmail from " + entry.address;
  if (!entry.packet.empty()) how += " in " + base::ShownText(entry.packet, '?');
  return how;
}

}  // namespace

std::string ShownApplication(const ReceivedApplication& entry, const TimeShown& time_shown) {
  std::string out = base::ShownText(entry.file, '?') + "\n";
  out += Labelled("Arrived",
                  ShownTime(entry.arrived, time_shown, true) + " (" + HowItCame(entry) + ")");
  if (!entry.receipt.empty()) out += Labelled("Receipt", entry.receipt);
  if (!entry.record)
    return out + "  not an application: " + base::ShownText(entry.problem, '?') + "\n";
  for (const form::FieldLayout& layout : form::kFieldLayouts) {
    out +=
        Labelled(LabelOf(layout.file_label), screen::cp437::ToUtf8((*entry.record)[layout.field]));
  }
  return out;
}

}  // namespace kelvor::applications
