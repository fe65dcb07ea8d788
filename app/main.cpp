#include "core/App.h"
#include "info_windows/InfoWindows.h"
#include "meter_window/MeterWindows.h"

#include <QApplication>
#include <QTimer>

int main(int argc, char** argv)
{
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Vexlo"));

    meter_window::install();
    info_windows::install();

    // Start-up runs as the first event of the loop, as the application's Open event.
    QTimer::singleShot(0, [] { App::instance().Event_Open(); });
    return application.exec();
}
