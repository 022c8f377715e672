#pragma once
// The window controls that show the engine's events (window/window_events.h). Each has the
// object name the desktop program gives its widget, so the events can find it by name.

#include <string_view>

namespace duovex {

enum class Control {
  // Process page
  Gauge1,
  Gauge2,
  Gauge3,
  Gauge4,
  Label9,      // current-operation label
  Memo1,       // operations log
  BitBtn9,     // "Start process"
  BitBtnStop,  // "Stop": not in the original window; stops a run after the current file
  // Options page, Database sub-page
  Gauge6,
  Label54,   // "DataBase Size: ..."
  BitBtn13,  // "Optimize DataBase"
  // Results page
  ListBox1,
  GroupBox5,
  GroupBox6,  // panel captions
  Image1,
  Image2,  // previews
  Label17,
  Label18,
  Label19,  // first panel: path, size, resolution
  Label23,
  Label24,
  Label25,         // second panel: path, size, resolution
  ToleranceLabel,  // what tolerant matching allowed for the shown pair
  // Pages of PageControl1
  TabSheet1,  // Folders, index 0
  TabSheet6,  // Options, index 1
  TabSheet3,  // Process, index 2
  TabSheet4,  // Results, index 3
  TabSheet5,  // About, index 4
};

std::string_view ControlName(Control control);

// Page indexes of PageControl1.
inline constexpr int kFoldersPage = 0;
inline constexpr int kOptionsPage = 1;
inline constexpr int kProcessPage = 2;
inline constexpr int kResultsPage = 3;
inline constexpr int kAboutPage = 4;

}  // namespace duovex
