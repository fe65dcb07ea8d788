#include "info_windows/AboutWin.h"

#include "core/globals.h"
#include "platform/AppInfo.h"

#include <QGroupBox>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <limits>

using window_base::Style;

namespace {

// Coordinates too large for a window position count as none stored.
bool isWindowCoordinate(globals::Integer value)
{
    return value >= 0 && value <= std::numeric_limits<int>::max();
}

} // namespace

AboutWindow::AboutWindow(Style style)
    : SecondaryWindow(style, {.size = {316, 165}, .title = QStringLiteral("About Vexlo")})
{
}

void AboutWindow::open()
{
    // Positions are window coordinates, also for the controls inside the group box.
    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(20, 7, 276, 126);

    // pixelSize 0: the system font at its default size.
    auto label = [this](const char* name, int x, int y, int w, int h, const QString& text, int pixelSize,
                        bool bold) {
        auto* l = new QLabel(text, GroupBox1);
        l->setObjectName(QLatin1String(name));
        window_base::placeAt(l, this, x, y, w, h);
        l->setTextFormat(Qt::PlainText);
        l->setAlignment(Qt::AlignCenter);
        l->setTextInteractionFlags(Qt::NoTextInteraction);
        l->setFocusPolicy(Qt::NoFocus);
        if (pixelSize > 0)
            window_base::setFont(l, pixelSize, bold);
        else
            window_base::setBold(l, bold);
        window_base::setTextColour(l, QColor(0, 0, 0));
        return l;
    };
    VersionText = label(isFloating() ? "StaticText1" : "VersionText", 82, 40, 153, 20, QString(), 12, false);
    StaticText2 = label("StaticText2", 51, 83, 214, 20, QStringLiteral("All rights reserved."), 12, false);
    StaticText3 = label("StaticText3", 28, 63, 261, 20, QStringLiteral("Copyright \u00A9 2026 the Vexlo project team"), 12, false);
    StaticText4 = label("StaticText4", 86, 21, 144, 20, QStringLiteral("Quillmar Vexlo Interface"), 0, true);
    StaticText5 = label("StaticText5", 61, 102, 194, 20, QStringLiteral("By the Vexlo project team"), 12, false);

    Canvas1 = new QWidget(GroupBox1);
    Canvas1->setObjectName(QStringLiteral("Canvas1"));
    window_base::placeAt(Canvas1, this, 28, 18, 51, 51);

    BevelButton1 = new QPushButton(QStringLiteral("Close"), this);
    BevelButton1->setObjectName(QStringLiteral("BevelButton1"));
    BevelButton1->setGeometry(128, 138, 60, 22);
    BevelButton1->setFocusPolicy(Qt::NoFocus);
    BevelButton1->setAutoDefault(false);
    connect(BevelButton1, &QPushButton::clicked, this, [this] { BevelButton1_Action(); });

    VersionText_Open();
    Event_Open();
    fitLabels();
    followMouseDown();
}

void AboutWindow::fitLabels()
{
    // The labels fit their texts at a small standard size of the system font; on a
    // desktop with a larger one, a label whose text is wider grows on both sides, so it
    // stays centred on the window, as far as the group box allows.
    for (QLabel* l : {VersionText, StaticText2, StaticText3, StaticText4, StaticText5}) {
        const int needed = std::min(l->fontMetrics().horizontalAdvance(l->text()) + 2, GroupBox1->width());
        if (needed <= l->width())
            continue;
        const int centreTwice = 2 * l->x() + l->width();
        l->setGeometry((centreTwice - needed) / 2, l->y(), needed, l->height());
    }
}

void AboutWindow::VersionText_Open()
{
    VersionText->setText(QStringLiteral("Version ") + platform::shortVersion());
}

void AboutWindow::Event_Open()
{
    moveToStored(globals::m_aboutLeft, globals::m_aboutTop, isWindowCoordinate);
    if (!isFloating())
        VersionText->setText(QStringLiteral("Revision ") + platform::shortVersion());
}

void AboutWindow::BevelButton1_Action()
{
    close();
}

void AboutWindow::Event_Close()
{
    globals::m_aboutLeft = x();
    globals::m_aboutTop = y();
}
