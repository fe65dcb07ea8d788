#pragma once

#include <QMenuBar>
#include <QPointer>
#include <QString>
#include <cstdint>

class QAction;
class QMenu;

// The application's menu bar: File > Exit, Help > About Vexlo, Vexlo Help.
class MenuBar1 : public QMenuBar {
    Q_OBJECT
public:
    explicit MenuBar1(QWidget* parent = nullptr);

    QMenu* FileMenu = nullptr;
    QAction* FileExit = nullptr;
    QMenu* HelpMenu = nullptr;
    QAction* HelpAbout = nullptr;
    QAction* HelpVexloHelp = nullptr;

private:
    void Untitled0();
    void Untitled1();
};

// The application object: start-up and the menu handlers.
class App : public QObject {
    Q_OBJECT
public:
    static App& instance();

    // Start-up: names the run, opens the preferences, creates and shows the meter window.
    void Event_Open();
    void Event_EnableMenuItems();
    bool _HelpAbout_Action();
    bool _HelpVexloHelp_Action();
    bool _FileExit_Action();

    // The one menu bar; the meter window that installs it owns it, and a new one is made
    // when that window is gone.
    MenuBar1* menuBar();

    // The path the application was started by (argv[0] unless set).
    void setCommandLine(const QString& commandLine) { commandLine_ = commandLine; }
    QString commandLine() const;

    // The run's name, from the command line: the text between the last "/" before the
    // first ".app" and that ".app"; without ".app", the executable's file name.
    static QString bundleName(const QString& commandLine);
    // The meter window's title for a link mode, built on the window's current title.
    static QString windowTitle(std::int64_t networkStatus, const QString& currentTitle);

private:
    App() = default;
    QPointer<MenuBar1> menuBar_;
    bool exitRequested_ = false;
    QString commandLine_;
};
