#include "app/form/applicant_record.h"

namespace kelvor::form {

std::string ApplicationFileName(const ApplicantRecord& record) {
  constexpr std::size_t kBaseNameLength = 8;
  return record[Field::kLastName].substr(0, kBaseNameLength) + ".APP";
}

}  // namespace kelvor::form
