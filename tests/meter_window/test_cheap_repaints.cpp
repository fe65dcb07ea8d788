// What the meter window keeps drawn between readings, so that a reading repaints little,
// must look exactly as if drawn anew, and must be drawn anew whenever it would change.

#include "DesignFaces.h"
#include "OwnedMeterWindow.h"

#include "core/BarPictures.h"
#include "core/Canvas.h"
#include "meter_window/CachedGroupBox.h"
#include "meter_window/MeterWindow.h"

#include <QApplication>
#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QtTest>

#include <functional>

namespace {

// A change made to both boxes after their first paint.
using Change = std::function<void(QGroupBox&)>;

QImage drawn(QWidget& widget)
{
    return widget.grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// The first pixel where two pictures differ by more than one level in any channel (the
// kept frame is laid over the background in one more step, which may round a
// translucent edge the other way), or (-1, -1).
QPoint firstDifference(const QImage& a, const QImage& b)
{
    if (a.size() != b.size())
        return QPoint(0, 0);
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y);
            const QRgb q = b.pixel(x, y);
            if (std::abs(qRed(p) - qRed(q)) > 1 || std::abs(qGreen(p) - qGreen(q)) > 1
                || std::abs(qBlue(p) - qBlue(q)) > 1 || std::abs(qAlpha(p) - qAlpha(q)) > 1)
                return QPoint(x, y);
        }
    }
    return QPoint(-1, -1);
}

// Counts the layout requests a widget receives.
struct LayoutRequests : QObject {
    int count = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::LayoutRequest)
            ++count;
        return false;
    }
};

} // namespace

class CheapRepaintsTest : public QObject {
    Q_OBJECT
private slots:
    void initTestCase() { requireDesignFaces(); }

    // The kept frame against a plain group box, first as built and again after a change
    // that alters the frame: the same pixels both times.
    void groupBoxLooksAsDrawnAnew_data()
    {
        QTest::addColumn<QString>("title");
        QTest::addColumn<Change>("change");
        const Change none = [](QGroupBox&) {};
        QTest::newRow("titled, unchanged") << "RANGE" << none;
        QTest::newRow("untitled, unchanged") << "" << none;
        QTest::newRow("new title") << "RANGE" << Change([](QGroupBox& b) { b.setTitle(QStringLiteral("SENSOR")); });
        QTest::newRow("title removed") << "RANGE" << Change([](QGroupBox& b) { b.setTitle(QString()); });
        QTest::newRow("resized") << "RANGE" << Change([](QGroupBox& b) { b.resize(200, 90); });
        QTest::newRow("disabled") << "RANGE" << Change([](QGroupBox& b) { b.setEnabled(false); });
        QTest::newRow("new palette") << "RANGE" << Change([](QGroupBox& b) {
            QPalette palette = b.palette();
            palette.setColor(QPalette::WindowText, Qt::red);
            palette.setColor(QPalette::Window, Qt::yellow);
            b.setPalette(palette);
        });
        QTest::newRow("new font") << "RANGE" << Change([](QGroupBox& b) {
            QFont font = b.font();
            font.setPixelSize(16);
            font.setBold(true);
            b.setFont(font);
        });
    }

    void groupBoxLooksAsDrawnAnew()
    {
        QFETCH(QString, title);
        QFETCH(Change, change);
        QGroupBox plain(title);
        CachedGroupBox kept(title);
        for (QGroupBox* box : {&plain, static_cast<QGroupBox*>(&kept)}) {
            QFont font = box->font();
            font.setPixelSize(10);
            box->setFont(font);
            box->resize(305, 40);
        }
        QCOMPARE(firstDifference(drawn(kept), drawn(plain)), QPoint(-1, -1));
        change(plain);
        change(kept);
        QCOMPARE(firstDifference(drawn(kept), drawn(plain)), QPoint(-1, -1));
    }

    // A bar whose backdrop covers it with opaque pixels needs nothing painted below it;
    // any other bar does, or it would show what was last drawn there.
    void barIsOpaqueOnlyOverAnOpaqueBackdrop_data()
    {
        QTest::addColumn<QPixmap>("backdrop");
        QTest::addColumn<QSize>("barSize");
        QTest::addColumn<bool>("opaque");
        QPixmap solid(324, 18);
        solid.fill(Qt::darkGray);
        QImage holed(324, 18, QImage::Format_ARGB32);
        holed.fill(Qt::darkGray);
        holed.setPixel(200, 9, qRgba(0, 0, 0, 254));
        QTest::newRow("the designed empty bar") << pictures::progressbar() << QSize(324, 18) << true;
        QTest::newRow("solid, same size") << solid << QSize(324, 18) << true;
        QTest::newRow("one pixel not quite opaque") << QPixmap::fromImage(holed) << QSize(324, 18) << false;
        QTest::newRow("narrower than the bar") << solid << QSize(330, 18) << false;
        QTest::newRow("lower than the bar") << solid << QSize(324, 20) << false;
        QTest::newRow("no backdrop") << QPixmap() << QSize(324, 18) << false;
    }

    void barIsOpaqueOnlyOverAnOpaqueBackdrop()
    {
        QFETCH(QPixmap, backdrop);
        QFETCH(QSize, barSize);
        QFETCH(bool, opaque);
        Canvas bar;
        bar.resize(barSize);
        bar.setBackdrop(backdrop);
        bar.show();
        QCOMPARE(bar.testAttribute(Qt::WA_OpaquePaintEvent), opaque);
        // The backdrop set before the size, as a design may do; and taken away again.
        Canvas early;
        early.setBackdrop(backdrop);
        early.resize(barSize);
        early.show();
        QCOMPARE(early.testAttribute(Qt::WA_OpaquePaintEvent), opaque);
        early.setBackdrop(QPixmap());
        QVERIFY(!early.testAttribute(Qt::WA_OpaquePaintEvent));
    }

    // The meter window as built: its bars are opaque, and a new reading in a readout asks
    // its group box for no new layout (the window has none; each box is placed).
    void aReadingCostsNoLayout()
    {
        const WindowPtr window = makeWindow(MeterWindow::Style::Document);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        for (Canvas* bar : {window->myFWDprogress, window->myREFprogress, window->mySWRprogress})
            QVERIFY2(bar->testAttribute(Qt::WA_OpaquePaintEvent), qPrintable(bar->objectName()));

        LayoutRequests requests;
        window->GroupBox2->installEventFilter(&requests);
        const QRect readout = window->FWDwatts->geometry();
        for (const char* text : {"0.5", "150.0", "1500.0", "0.000"}) {
            window->FWDwatts->setText(QString::fromLatin1(text));
            window->REFwatts->setText(QString::fromLatin1(text));
            window->SWRtext->setText(QString::fromLatin1(text));
        }
        QCoreApplication::sendPostedEvents();
        QCOMPARE(requests.count, 0);
        QCOMPARE(window->FWDwatts->geometry(), readout);
    }
};

QTEST_MAIN(CheapRepaintsTest)
#include "test_cheap_repaints.moc"
