#include "app/applications/received_application.h"

namespace kelvor::applications {

std::string_view ArrivalName(Arrival arrival) {
  switch (arrival) {
    case Arrival::Online:
      return "online";
    case Arrival::Binkp:
      return "binkp";
    case Arrival::File:
      break;
  }
  return "file";
}

}  // namespace kelvor::applications
