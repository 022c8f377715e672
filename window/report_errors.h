#pragma once
// The error report of the window's handlers: an error that escapes a handler's work is shown
// with its text through the window's dialogs, and the program goes on. A stop request is not
// an error.

#include <exception>

#include "core/error.h"
#include "window/window_events.h"

namespace duovex {

template <typename Work>
void ReportErrors(WindowEvents& events, Work&& work) {
  try {
    work();
  } catch (const Cancelled&) {
  } catch (const std::exception& error) {
    events.ReportError(error.what());
  }
}

}  // namespace duovex
