// Draws the bar pictures into the folder given on the command line.
//
// - progressbar.tif: the empty bar, 324 x 18, a framed trough with tick marks.
// - progressbar2*.tif(f)/png: power bar fills (blue, green, gray), 330 x 15, shaded top
//   to bottom; the painter shows their left part as the fill and a 5-pixel slice as the
//   peak marker.
// - progressbarSWR*.png: SWR fills, 336 x 15 (16 steps of 21 pixels), shading into amber
//   from SWR 2 (step 11) and red from SWR 3 (step 13).

#include <QColor>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <cstdio>

namespace {

QImage emptyBar()
{
    QImage image(324, 18, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter p(&image);
    QLinearGradient trough(0, 0, 0, 18);
    trough.setColorAt(0.0, QColor(0xd0, 0xd0, 0xd0));
    trough.setColorAt(1.0, QColor(0xf6, 0xf6, 0xf6));
    p.fillRect(0, 0, 324, 18, trough);
    p.setPen(QColor(0x70, 0x70, 0x70));
    p.drawRect(0, 0, 323, 17);
    p.setPen(QColor(0xb8, 0xb8, 0xb8));
    for (int k = 1; k < 20; ++k) {
        const int x = (324 * k) / 20;
        p.drawLine(x, 13, x, 16);
    }
    return image;
}

QImage fill(int width, QColor light, QColor mid, QColor dark)
{
    QImage image(width, 15, QImage::Format_ARGB32);
    QPainter p(&image);
    QLinearGradient shade(0, 0, 0, 15);
    shade.setColorAt(0.0, light);
    shade.setColorAt(0.45, mid);
    shade.setColorAt(1.0, dark);
    p.fillRect(image.rect(), shade);
    return image;
}

// An SWR fill: the colour set up to SWR 2, then amber, then red.
QImage swrFill(QColor light, QColor mid, QColor dark, bool gray)
{
    QImage image = fill(336, light, mid, dark);
    QPainter p(&image);
    const QColor amber = gray ? QColor(0x80, 0x80, 0x80) : QColor(0xf0, 0xa0, 0x20);
    const QColor red = gray ? QColor(0x50, 0x50, 0x50) : QColor(0xd8, 0x28, 0x20);
    auto band = [&](int from, int to, QColor c) {
        QLinearGradient shade(0, 0, 0, 15);
        shade.setColorAt(0.0, c.lighter(150));
        shade.setColorAt(0.45, c);
        shade.setColorAt(1.0, c.darker(140));
        p.fillRect(from, 0, to - from, 15, shade);
    };
    band(21 * 10, 21 * 12, amber);
    band(21 * 12, 336, red);
    return image;
}

bool save(const QImage& image, const QDir& dir, const char* name, const char* format)
{
    const QString path = dir.filePath(QString::fromLatin1(name));
    if (!image.save(path, format)) {
        std::fprintf(stderr, "make_bar_pictures: cannot write %s as %s\n", qPrintable(path), format);
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    if (argc < 2) {
        std::fprintf(stderr, "usage: make_bar_pictures <folder>\n");
        return 2;
    }
    QDir dir(QString::fromLocal8Bit(argv[1]));
    dir.mkpath(QStringLiteral("."));

    const QColor blue[3] = {QColor(0x9c, 0xcb, 0xff), QColor(0x25, 0x74, 0xe0), QColor(0x16, 0x44, 0x96)};
    const QColor green[3] = {QColor(0xa8, 0xf0, 0x9c), QColor(0x2c, 0xb0, 0x34), QColor(0x17, 0x6e, 0x1d)};
    const QColor gray[3] = {QColor(0xd8, 0xd8, 0xd8), QColor(0x8c, 0x8c, 0x8c), QColor(0x55, 0x55, 0x55)};

    bool ok = save(emptyBar(), dir, "progressbar.tif", "TIFF");
    ok = save(fill(330, blue[0], blue[1], blue[2]), dir, "progressbar2.tiff", "TIFF") && ok;
    ok = save(fill(330, green[0], green[1], green[2]), dir, "progressbar2grn.tiff", "TIFF") && ok;
    ok = save(fill(330, gray[0], gray[1], gray[2]), dir, "progressbar2gray.png", "PNG") && ok;
    ok = save(swrFill(blue[0], blue[1], blue[2], false), dir, "progressbarSWRbl.png", "PNG") && ok;
    ok = save(swrFill(green[0], green[1], green[2], false), dir, "progressbarSWRgr.png", "PNG") && ok;
    ok = save(swrFill(gray[0], gray[1], gray[2], true), dir, "progressbarSWRgray.png", "PNG") && ok;
    return ok ? 0 : 1;
}
