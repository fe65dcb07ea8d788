// The preferences store against real files in a temporary preferences folder.

#include "core/EasyPrefs.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <csignal>
#include <sys/resource.h>

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void writeFile(const QString& path, const QByteArray& contents)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(contents);
}

} // namespace

class PreferencesTest : public QObject {
    Q_OBJECT

    QTemporaryDir config_;

    QString prefsPath() const { return config_.filePath(QStringLiteral("vexlo/VexloPrefs")); }

    // Starts the store on a file holding `contents` (nullptr: no file at all).
    void openStore(const char* contents)
    {
        EasyPrefs::reset();
        QFile::remove(prefsPath());
        if (contents)
            writeFile(prefsPath(), contents);
        EasyPrefs::InitPrefFile(QStringLiteral("VexloPrefs"));
        QCOMPARE(EasyPrefs::prefFilePath(), prefsPath());
    }

private slots:
    void initTestCase()
    {
        QVERIFY(config_.isValid());
        // A folder that does not exist yet: the store creates it.
        qputenv("XDG_CONFIG_HOME", config_.filePath(QStringLiteral("vexlo")).toUtf8());
    }

    void missingFileIsCreatedEmptyAndDefaultsApply()
    {
        openStore(nullptr);
        QVERIFY(QFile::exists(prefsPath()));
        QCOMPARE(readFile(prefsPath()), QByteArray());
        QCOMPARE(EasyPrefs::GetPrefBoolean("OnTop", false), false);
        QCOMPARE(EasyPrefs::GetPrefBoolean("OnTop", true), true);
        QCOMPARE(EasyPrefs::GetPrefNumber("NetStat", 0), 0);
        QCOMPARE(EasyPrefs::GetPrefString("NetIP", "10.0.0.2"), QStringLiteral("10.0.0.2"));

        EasyPrefs::SetPrefNumber("NetStat", 2);
        EasyPrefs::SetPrefBoolean("OnTop", true);
        QVERIFY(EasyPrefs::WritePrefsFile());
        QCOMPARE(readFile(prefsPath()), QByteArray("NetStat\n2\nOnTop\ntrue\n"));
    }

    void readValues_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("asString");
        QTest::addColumn<qint64>("asNumber");   // default 77
        QTest::addColumn<bool>("asBoolean");    // default true

        const QByteArray file = "OnTop\ntrue\nNetStat\n2\nA\n2.9\nB\n-2.9\nC\nabc\nD\n1e30\n"
                                "E\n\nF\nyes\nG\nTRUE\nDup\nfirst\nDup\nsecond\nH\n12abc\n"
                                "I\n-1e999\nWin\r\n5\r\nOdd";
        QTest::newRow("boolean true") << file << "OnTop" << "true" << qint64(0) << true;
        QTest::newRow("integer") << file << "NetStat" << "2" << qint64(2) << false;
        QTest::newRow("2.9 truncates") << file << "A" << "2.9" << qint64(2) << false;
        QTest::newRow("-2.9 truncates toward zero") << file << "B" << "-2.9" << qint64(-2) << false;
        QTest::newRow("no number is 0") << file << "C" << "abc" << qint64(0) << false;
        QTest::newRow("1e30 saturates") << file << "D" << "1e30" << qint64(std::numeric_limits<qint64>::max()) << false;
        QTest::newRow("-1e999 saturates") << file << "I" << "-1e999" << qint64(std::numeric_limits<qint64>::min()) << false;
        QTest::newRow("leading number") << file << "H" << "12abc" << qint64(12) << false;
        QTest::newRow("empty value is 0 and false") << file << "E" << "" << qint64(0) << false;
        QTest::newRow("yes is not true") << file << "F" << "yes" << qint64(0) << false;
        QTest::newRow("only true is true") << file << "G" << "TRUE" << qint64(0) << false;
        QTest::newRow("first duplicate wins") << file << "Dup" << "first" << qint64(0) << false;
        QTest::newRow("CR line ends dropped") << file << "Win" << "5" << qint64(5) << false;
        QTest::newRow("odd last name has empty value") << file << "Odd" << "" << qint64(0) << false;
        QTest::newRow("missing takes defaults") << file << "Nope" << "dflt" << qint64(77) << true;
    }

    void readValues()
    {
        QFETCH(QByteArray, file);
        QFETCH(QString, name);
        QFETCH(QString, asString);
        QFETCH(qint64, asNumber);
        QFETCH(bool, asBoolean);
        openStore(file.constData());
        QCOMPARE(EasyPrefs::GetPrefString(name, "dflt"), asString);
        QCOMPARE(EasyPrefs::GetPrefNumber(name, 77), asNumber);
        QCOMPARE(EasyPrefs::GetPrefBoolean(name, true), asBoolean);
    }

    void roundTripKeepsUnknownAndDuplicateEntriesInPlace()
    {
        openStore("Mine\nkeep me\nDrop\n8\nDrop\n9\nOdd");
        EasyPrefs::SetPrefNumber("Drop", 7);        // replaces the first only
        EasyPrefs::SetPrefString("NetIP", "1.2.3.4"); // new: appended
        EasyPrefs::SetPrefString("Odd", "");          // set to what it held
        EasyPrefs::SetPrefString("HF200", "two\nlines\r\nhere\r"); // line ends become spaces
        QVERIFY(EasyPrefs::WritePrefsFile());
        QCOMPARE(readFile(prefsPath()),
                 QByteArray("Mine\nkeep me\nDrop\n7\nDrop\n9\nOdd\n\nNetIP\n1.2.3.4\nHF200\ntwo lines here \n"));

        // and it reads back as written
        openStore(readFile(prefsPath()).constData());
        QCOMPARE(EasyPrefs::GetPrefString("HF200", ""), QStringLiteral("two lines here "));
        QCOMPARE(EasyPrefs::GetPrefNumber("Drop", 0), 7);
        QCOMPARE(EasyPrefs::GetPrefString("Mine", ""), QStringLiteral("keep me"));
    }

    void failedWriteLeavesThePreviousFileWhole()
    {
        openStore("OnTop\nfalse\nNetStat\n0\n");
        const QByteArray before = readFile(prefsPath());
        EasyPrefs::SetPrefString("Big", QString(64 * 1024, QLatin1Char('x')));

        // A file-size limit makes the write fail part way, as a full disk would.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        small.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        const bool written = EasyPrefs::WritePrefsFile();
        setrlimit(RLIMIT_FSIZE, &old);

        QVERIFY(!written);
        QCOMPARE(readFile(prefsPath()), before);
        QVERIFY(EasyPrefs::WritePrefsFile()); // and the store still holds the new value
        QVERIFY(readFile(prefsPath()).contains("Big\nxxxx"));
    }

    void staleSaveTemporariesAreRemovedAtStart()
    {
        const QDateTime twoMinutesAgo = QDateTime::currentDateTime().addSecs(-120);
        struct Leftover {
            const char* name;
            bool old;
            bool removed;
        };
        const Leftover files[] = {
            {"VexloPrefs.AbCdEf", true, true},    // left by a save that was killed
            {"VexloPrefs.GhIjKl", false, false},  // another copy may be saving right now
            // Not a save's temporary: the user's own files.
            {"VexloPrefs.bak", true, false},
            {"VexloPrefs.backup", true, false},
            {"VexloPrefs.OLDONE", true, false},
            {"VexloPrefs.Ab12Ef", true, false},
            {"VexloPrefs.AbCdEfG", true, false},
            {"VexloPrefs.AbC-Ef", true, false},
            {"OtherPrefs.AbCdEf", true, false},   // another run's file
        };
        for (const Leftover& f : files) {
            const QString path = config_.filePath(QStringLiteral("vexlo/") + f.name);
            writeFile(path, "OnTop\ntrue\n");
            if (f.old) {
                QFile file(path);
                QVERIFY(file.open(QIODevice::ReadWrite));
                QVERIFY(file.setFileTime(twoMinutesAgo, QFileDevice::FileModificationTime));
            }
        }

        openStore("NetStat\n2\n");
        for (const Leftover& f : files)
            QVERIFY2(QFile::exists(config_.filePath(QStringLiteral("vexlo/") + f.name)) != f.removed, f.name);
        QCOMPARE(EasyPrefs::GetPrefNumber("NetStat", 0), 2);
        for (const Leftover& f : files)
            QFile::remove(config_.filePath(QStringLiteral("vexlo/") + f.name));
    }
};

QTEST_GUILESS_MAIN(PreferencesTest)
#include "test_preferences.moc"
