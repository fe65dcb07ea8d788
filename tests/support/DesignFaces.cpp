/*
 * Applies the application's design faces once per process, and ends the test program when a font
 * file is missing.
 */
#include "DesignFaces.h"

#include "platform/Fonts.h"

#include <QtGlobal>

void requireDesignFaces()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    const QStringList missing = platform::useDesignFaces();
    if (!missing.isEmpty())
        qFatal("font files missing (scripts/install-deps installs fonts-liberation2): %s",
               qPrintable(missing.join(QLatin1String(", "))));
}
