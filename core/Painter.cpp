// The bar painter: draws a bar whole from the shared bar state into its canvas.

#include "core/BarPictures.h"
#include "core/Canvas.h"
#include "core/MeterWindowHost.h"
#include "core/Windows.h"
#include "core/globals.h"
#include "platform/ModeTimer.h"

#include <QPainter>

#include <algorithm>

namespace globals {

namespace {

constexpr int fillHeight = 15;
constexpr int markerWidth = 5;

// Pixels from the left for a power bar step: 1.63 pixels a step, truncated toward zero.
Integer powerPixels(Integer steps)
{
    return steps * 163 / 100;
}

const QPixmap* powerPicture(Integer colorSet)
{
    switch (colorSet) {
    case 0: return &pictures::progressbar2();
    case 1: return &pictures::progressbar2grn();
    case 2: return &pictures::progressbar2gray();
    default: return nullptr;
    }
}

const QPixmap* swrPicture(Integer colorSet)
{
    switch (colorSet) {
    case 0: return &pictures::progressbarSWRbl();
    case 1: return &pictures::progressbarSWRgrn();
    case 2: return &pictures::progressbarSWRgray();
    default: return nullptr;
    }
}

// The left part of `picture`, unscaled, into the rectangle at x 1 (or `x`), y 1.
void drawLeftPart(QPainter& painter, const QPixmap* picture, Integer x, Integer width)
{
    if (!picture || picture->isNull() || width <= 0)
        return;
    const QRect target(int(x), 1, int(width), fillHeight);
    painter.drawPixmap(target, *picture, QRect(0, 0, int(width), fillHeight));
}

} // namespace

void settleDecay()
{
    MeterWindowHost* window = windows::meterWindow();
    if (platform::ModeTimer* decay = window ? window->controls().decayTimer : nullptr)
        decay->catchUp();
}

void PaintBar(const QString& bar)
{
    bufferedPaint(bar);
}

void bufferedPaint(const QString& bar)
{
    MeterWindowHost* window = windows::meterWindow();
    if (!window)
        return;
    MeterControls& c = window->controls();
    settleDecay();

    Canvas* canvas = nullptr;
    Integer position = 0;
    bool held = false;
    Integer heldPos = 0;
    const bool swr = bar == QLatin1String("SWR");
    if (bar == QLatin1String("FWD")) {
        canvas = c.myFWDprogress;
        position = m_FWDprogress;
        held = m_PeakHoldDisplay;
        heldPos = m_peakHoldPos;
    } else if (bar == QLatin1String("REF")) {
        canvas = c.myREFprogress;
        position = m_REFprogress;
        held = m_REFPeakHoldDisplay;
        heldPos = m_REFpeakHoldPos;
    } else if (swr) {
        canvas = c.mySWRprogress;
        position = m_SWRprogress;
    }
    if (!canvas)
        return;

    // Only what changes the picture counts: a burst of records that leave a bar as it was
    // draws nothing, and the repaints of one that changes are merged into one.
    const bool knownColour = m_BarColor >= 0 && m_BarColor <= 2;
    const Canvas::DrawnState state{std::max<Integer>(position, 0), held && heldPos > 0 ? heldPos : 0,
                                   knownColour ? m_BarColor : -1};
    QPixmap& surface = canvas->graphics();
    if (canvas->shows(state))
        return;
    canvas->setShows(state);
    surface.fill(Qt::transparent);
    {
        QPainter painter(&surface);
        const QPixmap& empty = pictures::progressbar();
        if (!empty.isNull())
            painter.drawPixmap(0, 0, empty);

        if (position > 0) {
            if (swr)
                drawLeftPart(painter, swrPicture(m_BarColor), 1, 21 * position);
            else
                drawLeftPart(painter, powerPicture(m_BarColor), 1, powerPixels(position - 1));
        }
        if (held && heldPos > 0)
            drawLeftPart(painter, powerPicture(m_BarColor), powerPixels(heldPos - 4), markerWidth);
    }
    canvas->surfaceChanged();
}

} // namespace globals
