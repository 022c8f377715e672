#pragma once
// An application rooted in a fresh temporary home, started (settings loaded, database open),
// with a recording toolkit and a fixed log clock "T".

#include <string>

#include "app/application.h"
#include "tests/support/recording_toolkit.h"
#include "tests/support/temp_folder.h"

namespace duovex::test {

struct StartedApplication {
  TempFolder home;
  RecordingToolkit toolkit;
  Application app{home.path(), toolkit};
  StartedApplication() {
    app.status.SetClockText([] { return std::string("T"); });
    app.Start();
  }
};

}  // namespace duovex::test
