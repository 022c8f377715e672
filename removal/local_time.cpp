/*
 * Formats the current time as local time, to the second and without a zone offset.
 */
#include "removal/local_time.h"

#include <ctime>

namespace duovex {

std::string LocalTimeText() {
  const std::time_t now = std::time(nullptr);
  std::tm local{};
  ::localtime_r(&now, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%S", &local);
  return text;
}

}  // namespace duovex
