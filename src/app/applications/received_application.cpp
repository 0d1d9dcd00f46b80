#include "app/applications/received_application.h"

namespace kelvor::applications {

std::string_view ArrivalName(Arrival arrival) {
  switch (arrival) {
    case Arrival::kOnline:
      return "online";
    case Arrival::kBinkp:
      return "binkp";
    case Arrival::kFile:
      break;
  }
  return "file";
}

}  // namespace kelvor::applications
