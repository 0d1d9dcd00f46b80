#include "app/form/applicant_record.h"

namespace kelvor::form {

std::string ApplicationFileName(const ApplicantRecord& record) {
  constexpr std::size_t kBaseNameLength = 8;
  return record[Field::LastName].substr(0, kBaseNameLength) + ".APP";
}

}  // namespace kelvor::form
