// The help-tag switch of the meter window.

#include "core/MeterWindowHost.h"
#include "core/Windows.h"
#include "core/globals.h"

#include <QAbstractButton>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>

namespace globals {

// Looks up the registered meter window on each call and returns without effect when none is open;
// with show false, every listed control gets an empty tooltip, which removes its help tag.
void SetToolTips(bool show)
{
    MeterWindowHost* window = windows::meterWindow();
    if (!window)
        return;
    MeterControls& c = window->controls();

    // Each pair joins a control with its tag text; both calibration buttons share one text, and
    // RangeButtons 0 to 4 run from the 2W range up to Autorange.
    const std::pair<QWidget*, const char*> tags[] = {
        {c.DROPbutton, "Set Range Drop Rate"},
        {c.PWRSbutton, "Toggles between Average or PEP value of Power serial data"},
        {c.PWRbutton, "Toggles between Average or PEP display of Forward Power LED's"},
        {c.PEAKbutton, "Toggles Peak-Hold LED On/Off"},
        {c.LEDbutton, "Toggles Vexlo LED's On/Off"},
        {c.ALARMbutton, "Toggle locking SWR Alarm On/Off"},
        {c.DECAYbutton, "Sets LED Decay Rate"},
        {c.SETUPbutton, "Open SETUP Window"},
        {c.SensorTypeText, "Sensor Description"},
        {c.StatusText, "Vexlo connection status"},
        {c.CalUpButton, "Adjust calibration of active sensor"},
        {c.CalDownButton, "Adjust calibration of active sensor"},
        {c.GroupBox4, "Toggle between two Sensors"},
        {c.RangeButtons[0], "Sets active sensor to 2W range"},
        {c.RangeButtons[1], "Sets active sensor to 20W range"},
        {c.RangeButtons[2], "Sets active sensor to 200W range"},
        {c.RangeButtons[3], "Sets active sensor to 2KW range"},
        {c.RangeButtons[4], "Sets active sensor to Autorange"},
    };
    for (const auto& [control, text] : tags) {
        // Null entries are skipped, so a control the window has not created does not stop the
        // others from getting their tags.
        if (control)
            control->setToolTip(show ? QString::fromLatin1(text) : QString());
    }
}

} // namespace globals
