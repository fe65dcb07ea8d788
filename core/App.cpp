/*
 * Runs the application as a singleton App: on Event_Open it reads the preferences, creates the
 * meter window through windows::hooks(), titles it and shows it. MenuBar1 builds File and Help
 * menus whose actions call back into App::instance(). Exit closes every window, so the meter
 * window can save, then ends the event loop. exitRequested_ bridges an exit that arrives while the
 * meter window is still being created, before it is visible.
 */
#include "core/App.h"

#include "core/EasyPrefs.h"
#include "core/MeterWindowHost.h"
#include "core/Windows.h"
#include "core/globals.h"
#include "platform/AppInfo.h"

#include <QAction>
#include <QApplication>
#include <QFileInfo>
#include <QMenu>
#include <QWidget>

MenuBar1::MenuBar1(QWidget* parent)
    : QMenuBar(parent)
{
    setObjectName(QStringLiteral("MenuBar1"));
    Untitled0();
    Untitled1();
}

namespace {
// The action is owned by its menu. An empty QKeySequence leaves the item with no shortcut.
QAction* makeItem(QMenu* menu, const char* name, const QString& caption, QAction::MenuRole role)
{
    auto* item = new QAction(caption, menu);
    item->setObjectName(QLatin1String(name));
    item->setMenuRole(role);
    item->setVisible(true);
    item->setShortcut(QKeySequence());
    menu->addAction(item);
    return item;
}
} // namespace

void MenuBar1::Untitled0()
{
    FileMenu = addMenu(QStringLiteral("File"));
    FileMenu->setObjectName(QStringLiteral("FileMenu"));
    FileExit = makeItem(FileMenu, "FileExit", QStringLiteral("Exit"), QAction::QuitRole);
    connect(FileExit, &QAction::triggered, this, [] { App::instance()._FileExit_Action(); });
}

void MenuBar1::Untitled1()
{
    HelpMenu = addMenu(QStringLiteral("Help"));
    HelpMenu->setObjectName(QStringLiteral("HelpMenu"));
    HelpAbout = makeItem(HelpMenu, "HelpAbout", QStringLiteral("About Vexlo"), QAction::PreferencesRole);
    HelpVexloHelp = makeItem(HelpMenu, "HelpVexloHelp", QStringLiteral("Vexlo Help"), QAction::NoRole);
    connect(HelpAbout, &QAction::triggered, this, [] { App::instance()._HelpAbout_Action(); });
    connect(HelpVexloHelp, &QAction::triggered, this, [] { App::instance()._HelpVexloHelp_Action(); });
    // Help Vexlo Help is enabled again each time the Help menu is about to open.
    connect(HelpMenu, &QMenu::aboutToShow, this, [] { App::instance().Event_EnableMenuItems(); });
}

App& App::instance()
{
    // A function-local static, built on the first call and kept until the program ends.
    static App app;
    return app;
}

MenuBar1* App::menuBar()
{
    // Created on first use, with no parent.
    if (!menuBar_)
        menuBar_ = new MenuBar1;
    return menuBar_;
}

QString App::commandLine() const
{
    // A commandLine_ that has been set wins; otherwise argv[0] is used, or an empty string when
    // there are no arguments.
    if (!commandLine_.isNull())
        return commandLine_;
    const QStringList arguments = QCoreApplication::arguments();
    return arguments.isEmpty() ? QString() : arguments.first();
}

// For "/Applications/Vexlo.app/Contents/MacOS/Vexlo" it finds ".app", then the last slash before
// it, and returns "Vexlo". Without ".app", for example "/usr/bin/vexlo", it returns the file name
// "vexlo".
QString App::bundleName(const QString& commandLine)
{
    const qsizetype app = commandLine.indexOf(QLatin1String(".app"));
    if (app < 0)
        return QFileInfo(commandLine).fileName();
    const qsizetype slash = commandLine.lastIndexOf(u'/', app - 1 < 0 ? 0 : app - 1);
    const qsizetype start = (slash < 0 || slash >= app) ? 0 : slash + 1;
    return commandLine.mid(start, app - start);
}

QString App::windowTitle(std::int64_t networkStatus, const QString& currentTitle)
{
    QString base = currentTitle;
    // Only Client and Server replace the base; any other status keeps the window's current title.
    if (networkStatus == globals::Client)
        base = QStringLiteral("Quillmar Vexlo - Client");
    else if (networkStatus == globals::Server)
        base = QStringLiteral("Quillmar Vexlo - Server");
    return base + globals::m_title + QStringLiteral(" Revision ") + platform::shortVersion();
}

void App::Event_Open()
{
    const QString bundle = bundleName(commandLine());
    // Under any other name the title gains " ( name )" and the preference file becomes
    // "<name>Prefs".
    if (bundle != QLatin1String("Vexlo"))
        globals::m_title = QStringLiteral(" ( ") + bundle + QStringLiteral(" )");

    // Cleared before the window is made, so only an exit requested during its creation is seen
    // below.
    exitRequested_ = false;
    EasyPrefs::InitPrefFile(bundle + QStringLiteral("Prefs"));
    globals::m_isFloat = EasyPrefs::GetPrefBoolean(QStringLiteral("OnTop"), false);
    globals::isFloat = globals::m_isFloat;
    globals::networkStatus = EasyPrefs::GetPrefNumber(QStringLiteral("NetStat"), 0);

    // Without a registered hook, or when the hook makes no window, start-up ends with nothing
    // shown.
    if (!windows::hooks().createMeterWindow)
        return;
    MeterWindowHost* meter = windows::hooks().createMeterWindow();
    if (!meter)
        return;
    QWidget* window = meter->window();
    if (exitRequested_) {
        // Exit was chosen (a signal) while the window's opening showed a message: the
        // window was not visible to be closed then, so it closes now and saves.
        window->close();
        return;
    }
    window->setWindowTitle(windowTitle(globals::networkStatus, window->windowTitle()));
    window->show();
}

void App::Event_EnableMenuItems()
{
    if (menuBar_ && menuBar_->HelpVexloHelp)
        menuBar_->HelpVexloHelp->setEnabled(true);
}

bool App::_HelpAbout_Action()
{
    if (windows::hooks().showAbout)
        windows::hooks().showAbout();
    // Returns false after any of these menu actions.
    return false;
}

bool App::_HelpVexloHelp_Action()
{
    if (windows::hooks().showHelp)
        windows::hooks().showHelp();
    return false;
}

bool App::_FileExit_Action()
{
    // Closing the windows first lets the meter window save the preferences. A meter
    // window still in its opening is not visible yet; the opening closes it.
    exitRequested_ = true;
    // Closing every window first lets the meter window save; exit(0) then ends the event loop.
    QApplication::closeAllWindows();
    QCoreApplication::exit(0);
    return false;
}
