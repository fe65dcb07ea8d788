#include "InfoWindowsFixture.h"

#include "core/Windows.h"
#include "core/globals.h"
#include "info_windows/InfoWindows.h"

#include <QApplication>
#include <QDir>
#include <QtTest>

FakeMeterWindow::FakeMeterWindow()
{
    setObjectName(QStringLiteral("FakeMeterWindow"));
    resize(471, 270);
    windows::registerMeterWindow(this);
}

FakeMeterWindow::~FakeMeterWindow()
{
    windows::unregisterMeterWindow(this);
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
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void reset()
{
    closeInfoWindows();
    globals::resetToStartValues();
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

void saveArtefact(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("VEXLO_TEST_ARTIFACTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QVERIFY(window->grab().save(folder + u'/' + name + QStringLiteral(".png")));
}

bool commandPathWorks(FakeMeterWindow& meter)
{
    const globals::Integer mode = globals::networkStatus;
    globals::networkStatus = globals::Client;
    meter.written.clear();
    globals::Send("?");
    const bool works = meter.written == "?";
    meter.written.clear();
    globals::networkStatus = mode;
    return works;
}

} // namespace fixture
