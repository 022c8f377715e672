#pragma once
// The error report of the window's handlers: an error that escapes a handler's work is shown
// with its text by the toolkit, and the program goes on. A stop request is not an error.

#include <exception>

#include "core/error.h"
#include "core/toolkit.h"

namespace duovex {

template <typename Work>
void ReportErrors(Toolkit& toolkit, Work&& work) {
  try {
    work();
  } catch (const Cancelled&) {
  } catch (const std::exception& error) {
    toolkit.ReportError(error.what());
  }
}

}  // namespace duovex
