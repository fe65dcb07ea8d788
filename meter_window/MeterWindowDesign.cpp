#include "meter_window/MeterWindow.h"

// Placeholder: the designed controls come next.
void MeterWindow::Layout() {}
void MeterWindow::CreateControls() {}
void MeterWindow::_CreateControls0() {}
void MeterWindow::_CreateControls1() {}
void MeterWindow::_CreateControls2() {}
void MeterWindow::_CreateControls3() {}
