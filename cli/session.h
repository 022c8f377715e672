#pragma once
// One command's use of a home folder: the application object rooted there, started (settings
// read, database opened and locked) and closed again (database saved and unlocked). The
// settings file is never written: the command line's settings hold for one run only.

#include <string>

#include "app/application.h"

namespace duovex::cli {

class Session {
 public:
  // home: the --home value, empty for the usual place (app/data_home.h). Throws Error when the
  // settings or the database cannot be opened, for example while another Duovex process holds the
  // database.
  Session(const std::string& home, RunObserver& observer);
  // Closes the database when Close was not reached (an error on the way): what the run
  // fingerprinted is kept. A failure there goes to standard error.
  ~Session();
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;

  Application& app() { return app_; }
  // Saves and closes the database; throws Error on failure.
  void Close();

 private:
  Application app_;
  bool open_ = false;
};

}  // namespace duovex::cli
