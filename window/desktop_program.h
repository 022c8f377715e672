#pragma once
// The desktop program from start-up to shut-down, for a QApplication that already exists:
// LoadSettings and OpenDatabase, the title, TForm1 then the hidden TForm2, the event loop, then
// FormDestroy, CloseDatabase and SaveSettings. main only adds the real desktop around it.

#include <string>

namespace duovex {

class DesktopServices;

// exe_folder: the program's home (Data/ and the default Garbage/ lie in it). Returns the exit
// status. A start-up error (a Data folder that cannot be created, a database in use by another
// process) is shown through services and ends the program without writing anything.
int RunDesktopProgram(const std::string& exe_folder, DesktopServices& services,
                      bool tray_available);

}  // namespace duovex
