/*
 * Turns each Control value into the object name of its widget, with one stateless switch.
 */
#include "window/controls.h"

namespace duovex {

// The views point at string literals, so they stay valid for the whole run. A name must match the
// widget's setObjectName text exactly, as "TabSheet5" does on the About page. The switch has no
// default, which lets a compiler warn when a new enumerator lacks its case.
std::string_view ControlName(Control control) {
  switch (control) {
    case Control::Gauge1: return "Gauge1";
    case Control::Gauge2: return "Gauge2";
    case Control::Gauge3: return "Gauge3";
    case Control::Gauge4: return "Gauge4";
    case Control::Label9: return "Label9";
    case Control::Memo1: return "Memo1";
    case Control::BitBtn9: return "BitBtn9";
    case Control::BitBtnStop: return "BitBtnStop";
    case Control::Gauge6: return "Gauge6";
    case Control::Label54: return "Label54";
    case Control::BitBtn13: return "BitBtn13";
    case Control::ListBox1: return "ListBox1";
    case Control::GroupBox5: return "GroupBox5";
    case Control::GroupBox6: return "GroupBox6";
    case Control::Image1: return "Image1";
    case Control::Image2: return "Image2";
    case Control::Label17: return "Label17";
    case Control::Label18: return "Label18";
    case Control::Label19: return "Label19";
    case Control::Label23: return "Label23";
    case Control::Label24: return "Label24";
    case Control::Label25: return "Label25";
    case Control::ToleranceLabel: return "ToleranceLabel";
    case Control::TabSheet1: return "TabSheet1";
    case Control::TabSheet6: return "TabSheet6";
    case Control::TabSheet3: return "TabSheet3";
    case Control::TabSheet4: return "TabSheet4";
    case Control::TabSheet5: return "TabSheet5";
  }
  // Each declared enumerator returns above, so only a number cast to Control from outside the enum
  // gets here.
  return "?";
}

}  // namespace duovex
