#pragma once
// An application rooted in a fresh temporary home, started (settings loaded, database open),
// with a recording observer and a fixed log clock "T".

#include <string>

#include "app/application.h"
#include "tests/support/recording_observer.h"
#include "tests/support/temp_folder.h"

namespace duovex::test {

struct StartedApplication {
  TempFolder home;
  RecordingObserver observer;
  Application app{home.path(), observer};
  StartedApplication() {
    app.status.SetClockText([] { return std::string("T"); });
    app.Start();
  }
};

}  // namespace duovex::test
