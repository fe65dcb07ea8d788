// How the run is named from the command line.

#include "core/App.h"

#include <QTest>

class BundleNameTest : public QObject {
    Q_OBJECT
private slots:
    // Per the rows, the name is the text after the last slash before the first ".app" and up to it
    // ("my.apps" gives "my", since ".apps" contains ".app"); without ".app" it is the last path
    // component.
    void bundleName_data()
    {
        QTest::addColumn<QString>("commandLine");
        QTest::addColumn<QString>("bundle");
        QTest::newRow("installed bundle") << "/Applications/Vexlo.app/Contents/MacOS/Vexlo" << "Vexlo";
        QTest::newRow("renamed copy") << "/Applications/Vexlo 2.app/Contents/MacOS/Vexlo" << "Vexlo 2";
        QTest::newRow(".app at the start") << "Vexlo.app/Contents/MacOS/Vexlo" << "Vexlo";
        QTest::newRow("slash right before .app") << "/Applications/.app/Contents/MacOS/Vexlo" << "";
        QTest::newRow("first .app counts") << "/Users/x/my.apps/Vexlo.app/Contents/MacOS/Vexlo" << "my";
        QTest::newRow("no .app: executable name") << "/usr/local/bin/Vexlo" << "Vexlo";
        QTest::newRow("no .app, relative") << "./build/app/Vexlo" << "Vexlo";
        QTest::newRow("no .app, renamed binary") << "/opt/radio/VexloShack" << "VexloShack";
        QTest::newRow("no .app, bare name") << "Vexlo" << "Vexlo";
        QTest::newRow("empty") << "" << "";
    }
    void bundleName()
    {
        QFETCH(QString, commandLine);
        QFETCH(QString, bundle);
        const QString name = App::bundleName(commandLine);
        QCOMPARE(name, bundle);
        // The preferences file is named after it and must stay inside the folder.
        QVERIFY(!(name + QStringLiteral("Prefs")).contains(QLatin1Char('/')));
    }
};

// No widgets are involved, so a QCoreApplication is enough.
QTEST_GUILESS_MAIN(BundleNameTest)
#include "test_bundle_name.moc"
