/*
 * Serves the bar pictures from the application's resources, registering the resource bundle on
 * first use and caching each pixmap by file name for the run.
 */
#include "core/BarPictures.h"

#include <QHash>

// Q_INIT_RESOURCE must be used outside any namespace.
static void initBarPictures() { Q_INIT_RESOURCE(bar_pictures); }

namespace pictures {

namespace {
void initResources()
{
    // A static initializer runs once, so the resources are registered only at the first load.
    static const bool done = [] {
        initBarPictures();
        return true;
    }();
    (void)done;
}

const QPixmap& load(const char* file)
{
    initResources();
    static QHash<QString, QPixmap> loaded;
    QPixmap& picture = loaded[QString::fromLatin1(file)];
    // A null entry (new or failed) is loaded again, so failures retry.
    if (picture.isNull())
        picture.load(QStringLiteral(":/pictures/") + QLatin1String(file));
    return picture;
}
} // namespace

const QPixmap& progressbar() { return load("progressbar.tif"); }
const QPixmap& progressbar2() { return load("progressbar2.tiff"); }
const QPixmap& progressbar2grn() { return load("progressbar2grn.tiff"); }
const QPixmap& progressbar2gray() { return load("progressbar2gray.png"); }
const QPixmap& progressbarSWRbl() { return load("progressbarSWRbl.png"); }
const QPixmap& progressbarSWRgrn() { return load("progressbarSWRgr.png"); }
const QPixmap& progressbarSWRgray() { return load("progressbarSWRgray.png"); }

} // namespace pictures
