/*
 * Ties the database to the object's lifetime: the constructor starts the application, and Close or
 * else the destructor closes the database, once.
 */
#include "cli/session.h"

#include <cstdio>

#include "app/data_home.h"
#include "core/error.h"

namespace duovex::cli {

Session::Session(const std::string& home, RunObserver& observer) : app_(DataHome(home), observer) {
  app_.Start();
  open_ = true;
}

Session::~Session() {
  if (!open_) return;
  try {
    Close();
  } catch (const Error& error) {
    std::fprintf(stderr, "duovex-cli: %s\n", error.what());
  }
}

void Session::Close() {
  if (!open_) return;
  // Cleared before closing, so that a Close that throws is not tried again by the destructor.
  open_ = false;
  app_.database.CloseDatabase();
}

}  // namespace duovex::cli
