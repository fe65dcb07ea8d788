/*
 * Supplies a fake meter window and the helpers that bring the application back to its starting
 * state between tests. The fake window is registered with the window registry for as long as it
 * exists and appends every write to `written`. `reset` runs in a fixed order: it first closes any
 * information window, and closing one stores its position in the globals. Only then does it
 * restore the start values, so that stored position does not carry into the next test. After that
 * it clears the hooks and installs the information windows again.
 */
#include "InfoWindowsFixture.h"

#include "core/Windows.h"
#include "core/globals.h"
#include "info_windows/InfoWindows.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QRadioButton>
#include <QtTest>

FakeMeterWindow::FakeMeterWindow()
{
    setObjectName(QStringLiteral("FakeMeterWindow"));
    resize(471, 270);
    // Registration here and unregistration in the destructor keep the registry from holding a
    // destroyed window.
    windows::registerMeterWindow(this);
}

FakeMeterWindow::~FakeMeterWindow()
{
    windows::unregisterMeterWindow(this);
}

void FakeMeterWindow::addStatusControls()
{
    controls_.StatusText = new QLabel(this);
    controls_.SensorTypeText = new QLabel(this);
    controls_.LEDbutton = new QPushButton(this);
    // Grouped as on the meter window: the ranges, "AUTO" alone, the two sensors.
    auto* rangeGroup = new QWidget(this);
    for (int i = 0; i < 4; ++i)
        controls_.RangeButtons[std::size_t(i)] = new QRadioButton(rangeGroup);
    // The fifth button gets its own unnamed parent so it is not a sibling of the four range
    // buttons, and Qt's radio-button exclusivity applies only among siblings.
    controls_.RangeButtons[4] = new QRadioButton(new QWidget(this));
    auto* sensorGroup = new QWidget(this);
    controls_.S1Button = new QRadioButton(sensorGroup);
    controls_.S2Button = new QRadioButton(sensorGroup);
}

namespace fixture {

void closeInfoWindows()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        const QString name = w->objectName();
        if (name.startsWith(QLatin1String("About")) || name.startsWith(QLatin1String("Help"))
            || name.startsWith(QLatin1String("MessageWin")))
            w->close();
    }
    // Windows closed with delete-on-close are only scheduled for deletion; this deletes them now,
    // so the next test starts with none left.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void reset()
{
    closeInfoWindows();
    globals::resetToStartValues();
    // A default-constructed Hooks replaces whatever a previous test installed.
    windows::hooks() = windows::Hooks();
    info_windows::install();
}

QList<QWidget*> visibleWindows(const QString& objectName)
{
    QList<QWidget*> found;
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows)
        if (w->objectName() == objectName && w->isVisible())
            found << w;
    return found;
}

} // namespace fixture
