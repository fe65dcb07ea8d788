// The preferences store against real files in a temporary preferences folder.

#include "core/EasyPrefs.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

// The bytes of a literal, NUL bytes included.
template <std::size_t N>
QByteArray bytes(const char (&text)[N])
{
    return QByteArray(text, qsizetype(N - 1));
}

void writeFile(const QString& path, const QByteArray& contents)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    f.write(contents);
}

// What a child process said and how it ended.
struct ChildRun {
    int exitCode = -1;
    QByteArray standardError;
};

// Exit codes by which the child says the condition could not be made.
constexpr int cannotDropPrivileges = 77;
constexpr int cannotReachFolder = 78;
constexpr int canStillCreateFiles = 79;

constexpr int canStillRead = 80;

constexpr auto everyoneReads = QFile::ReadOwner | QFile::ReadUser | QFile::ReadGroup | QFile::ReadOther;
constexpr auto everyoneWrites = QFile::WriteOwner | QFile::WriteUser | QFile::WriteGroup | QFile::WriteOther;
constexpr auto everyoneEnters = QFile::ExeOwner | QFile::ExeUser | QFile::ExeGroup | QFile::ExeOther;

// The reason to skip for a child's exit code that says the condition could not be made, or
// nullptr when the child ran its work.
const char* whyTheConditionWasNotMade(int exitCode)
{
    switch (exitCode) {
    case cannotDropPrivileges:
        return "running as root, and the test cannot switch to an unprivileged user";
    case cannotReachFolder:
        return "the temporary folder is out of an unprivileged user's reach";
    case canStillCreateFiles:
        return "files can still be created in a read-only folder here";
    case canStillRead:
        return "a file without read rights can still be read here";
    default:
        return nullptr;
    }
}

// What the child must not be able to do before it runs its work.
enum class Denied { createInFolder, readFile };

// Runs `work` (its result is the exit code) in a child process that cannot create files in
// `folder` (the folder made read-only by the caller), or cannot read `file` (made unreadable
// by the caller). Root ignores permission bits, so a root test drops to the unprivileged
// uid/gid 65534 in the child first. The child checks that it really is denied, and exits with
// one of the codes above when it is not. Its standard error is collected; Qt's own message
// handler is put back so that warnings go to standard error as they do in the application.
ChildRun runDenied(Denied denied, const QString& folder, const QString& file, int (*work)())
{
    ChildRun result;
    int pipeEnds[2];
    if (pipe(pipeEnds) != 0) {
        result.standardError = "(the test could not make a pipe)";
        return result;
    }
    const QByteArray folderPath = QFile::encodeName(folder);
    const QByteArray probePath = folderPath + "/probe-create";
    const QByteArray filePath = QFile::encodeName(file);

    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeEnds[1], STDERR_FILENO);
        close(pipeEnds[0]);
        close(pipeEnds[1]);
        qInstallMessageHandler(nullptr);
        if (geteuid() == 0) {
            const gid_t nobody = 65534;
            if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0
                || setresuid(nobody, nobody, nobody) != 0)
                _exit(cannotDropPrivileges);
        }
        if (access(folderPath.constData(), X_OK) != 0)
            _exit(cannotReachFolder);
        if (denied == Denied::createInFolder) {
            const int probe = open(probePath.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (probe >= 0 || errno != EACCES) {
                unlink(probePath.constData());
                _exit(canStillCreateFiles);
            }
        } else if (access(filePath.constData(), R_OK) == 0) {
            _exit(canStillRead);
        }
        _exit(work());
    }
    close(pipeEnds[1]);
    if (pid < 0) {
        close(pipeEnds[0]);
        result.standardError = "(the test could not start a child process)";
        return result;
    }

    // The child only writes one small file; should it hang, it is ended and the test fails.
    const QDeadlineTimer deadline(30000);
    bool ended = false;
    while (!deadline.hasExpired()) {
        pollfd readable{pipeEnds[0], POLLIN, 0};
        if (poll(&readable, 1, int(deadline.remainingTime())) <= 0)
            continue;
        char buffer[512];
        const ssize_t n = read(pipeEnds[0], buffer, sizeof buffer);
        if (n <= 0) {
            ended = n == 0;
            if (ended || errno != EINTR)
                break;
            continue;
        }
        result.standardError.append(buffer, n);
    }
    close(pipeEnds[0]);
    if (!ended)
        kill(pid, SIGKILL);
    int status = 0;
    waitpid(pid, &status, 0);
    if (ended && WIFEXITED(status))
        result.exitCode = WEXITSTATUS(status);
    return result;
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
    void openStore(const QByteArray& contents)
    {
        EasyPrefs::reset();
        QVERIFY(QDir().mkpath(config_.filePath(QStringLiteral("vexlo"))));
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

    void bytesOfEntriesNoCodeSetsAreKept()
    {
        // Values as another editor may leave them: invalid UTF-8, Latin-1, a NUL byte.
        openStore(bytes("Callsign\n\x80\x81\xC0\xAF\n"
                        "Stra\xDF" "e\nx\n"
                        "Nul\na\0b\n"
                        "HF200\nSensor \xE9t\xE9\n"
                        "HF2K\n\xFF\n"));
        // Code that reads a value as text still gets text.
        QCOMPARE(EasyPrefs::GetPrefString("Callsign", ""), QString(4, QChar::ReplacementCharacter));
        const QString hf200 = EasyPrefs::GetPrefString("HF200", "");
        QCOMPARE(hf200, QStringLiteral("Sensor \uFFFDt\uFFFD"));
        QCOMPARE(EasyPrefs::GetPrefString("Nul", ""), QString::fromUtf8("a\0b", 3));

        // Closing the window sets every key: one to the text it read, one to a new text.
        EasyPrefs::SetPrefString("HF200", hf200);
        EasyPrefs::SetPrefString("HF2K", QStringLiteral("Sensor2 = HF 2KW \u00E9"));
        EasyPrefs::SetPrefString("Poll", QStringLiteral("\u00E9"));
        QVERIFY(EasyPrefs::WritePrefsFile());
        QCOMPARE(readFile(prefsPath()),
                 bytes("Callsign\n\x80\x81\xC0\xAF\n"
                       "Stra\xDF" "e\nx\n"
                       "Nul\na\0b\n"
                       "HF200\nSensor \xE9t\xE9\n"
                       "HF2K\nSensor2 = HF 2KW \xC3\xA9\n"
                       "Poll\n\xC3\xA9\n"));
    }

    void lineEnds_data()
    {
        QTest::addColumn<QByteArray>("file");
        QTest::addColumn<QByteArray>("writtenBack");
        const QByteArray lf = "OnTop\ntrue\nNetStat\n2\n";
        QTest::newRow("LF") << lf << lf;
        QTest::newRow("CR LF") << QByteArray("OnTop\r\ntrue\r\nNetStat\r\n2\r\n") << lf;
        QTest::newRow("CR") << QByteArray("OnTop\rtrue\rNetStat\r2\r") << lf;
        QTest::newRow("CR, none after the last line") << QByteArray("OnTop\rtrue\rNetStat\r2") << lf;
        QTest::newRow("mixed") << QByteArray("OnTop\rtrue\r\nNetStat\n2\r") << lf;
        // Two line ends, not one: an empty value between.
        QTest::newRow("CR CR") << QByteArray("OnTop\r\rNetStat\r2\r") << QByteArray("OnTop\n\nNetStat\n2\n");
        QTest::newRow("LF CR") << QByteArray("OnTop\n\rNetStat\n2\n") << QByteArray("OnTop\n\nNetStat\n2\n");
    }

    void lineEnds()
    {
        QFETCH(QByteArray, file);
        QFETCH(QByteArray, writtenBack);
        openStore(file);
        QCOMPARE(EasyPrefs::GetPrefNumber("NetStat", -1), 2);
        QCOMPARE(EasyPrefs::GetPrefBoolean("OnTop", false), writtenBack.startsWith("OnTop\ntrue"));
        QVERIFY(EasyPrefs::WritePrefsFile());
        QCOMPARE(readFile(prefsPath()), writtenBack);
    }

    void saveInAFolderThatCannotBeWritten_data()
    {
        QTest::addColumn<bool>("fileWritable");
        QTest::newRow("file writable: written in place") << true;
        QTest::newRow("file read-only: not written, and said") << false;
    }

    void saveInAFolderThatCannotBeWritten()
    {
        QFETCH(bool, fileWritable);
        const QByteArray before = "OnTop\nfalse\n";
        openStore(before);
        EasyPrefs::SetPrefNumber("NetStat", 2);

        const QString folder = config_.filePath(QStringLiteral("vexlo"));
        // An unprivileged child must reach the folder through the temporary one.
        QVERIFY(QFile::setPermissions(config_.path(), everyoneReads | everyoneEnters | QFile::WriteOwner));
        QVERIFY(QFile::setPermissions(prefsPath(), fileWritable ? everyoneReads | everyoneWrites : everyoneReads));
        QVERIFY(QFile::setPermissions(folder, everyoneReads | everyoneEnters));
        const ChildRun child = runDenied(Denied::createInFolder, folder, QString(),
                                         [] { return EasyPrefs::WritePrefsFile() ? 0 : 1; });
        QVERIFY(QFile::setPermissions(folder, everyoneReads | everyoneEnters | QFile::WriteOwner));
        QVERIFY(QFile::setPermissions(prefsPath(), QFile::ReadOwner | QFile::WriteOwner));

        if (const char* reason = whyTheConditionWasNotMade(child.exitCode))
            QSKIP(reason);
        QVERIFY2(child.exitCode == 0 || child.exitCode == 1,
                 ("the child saving the settings did not end within 30 s: " + child.standardError).constData());
        if (fileWritable) {
            QCOMPARE(child.exitCode, 0);
            QCOMPARE(readFile(prefsPath()), QByteArray("OnTop\nfalse\nNetStat\n2\n"));
            QCOMPARE(child.standardError, QByteArray());
        } else {
            QCOMPARE(child.exitCode, 1);
            QCOMPARE(readFile(prefsPath()), before);
            QVERIFY2(child.standardError.startsWith("Vexlo: the settings could not be saved to "
                                                    + QFile::encodeName(prefsPath())),
                     child.standardError.constData());
        }
    }

    // A file the user may write but cannot read would otherwise start an empty store, and
    // the save at close would replace every setting in it by defaults.
    void aFileThatCannotBeReadIsNotReplaced()
    {
        const QByteArray before = "OnTop\nfalse\nMyOwnSetting\nkept\n";
        openStore(before);
        const QString folder = config_.filePath(QStringLiteral("vexlo"));
        // The folder lets the child save (a temporary and a rename); only the file is closed.
        QVERIFY(QFile::setPermissions(config_.path(), everyoneReads | everyoneEnters | QFile::WriteOwner));
        QVERIFY(QFile::setPermissions(folder, everyoneReads | everyoneWrites | everyoneEnters));
        // Writable but not readable: the save would go ahead.
        QVERIFY(QFile::setPermissions(prefsPath(), everyoneWrites));
        const ChildRun child = runDenied(Denied::readFile, folder, prefsPath(), [] {
            EasyPrefs::reset();
            EasyPrefs::InitPrefFile(QStringLiteral("VexloPrefs"));
            EasyPrefs::SetPrefNumber("NetStat", 2);
            return EasyPrefs::WritePrefsFile() ? 0 : 1;
        });
        QVERIFY(QFile::setPermissions(folder, everyoneReads | everyoneEnters | QFile::WriteOwner));
        QVERIFY(QFile::setPermissions(prefsPath(), QFile::ReadOwner | QFile::WriteOwner));

        if (const char* reason = whyTheConditionWasNotMade(child.exitCode))
            QSKIP(reason);
        QVERIFY2(child.exitCode == 1, ("the save of a store whose file could not be read went ahead ("
                                       + QByteArray::number(child.exitCode) + "): " + child.standardError)
                                          .constData());
        QCOMPARE(readFile(prefsPath()), before);
        QVERIFY2(child.standardError.contains("Vexlo: the settings could not be read from "
                                              + QFile::encodeName(prefsPath())),
                 child.standardError.constData());
        QVERIFY2(child.standardError.contains("Vexlo: the settings could not be saved to "
                                              + QFile::encodeName(prefsPath())),
                 child.standardError.constData());
    }

    void failedWriteLeavesThePreviousFileWhole_data()
    {
        QTest::addColumn<int>("valueSize");
        QTest::addColumn<int>("sizeLimit");
        // Beyond the file's write buffer the bytes go out at once; within it they go out
        // only when the save is finished, where a failure is easy to miss.
        QTest::newRow("larger than the write buffer") << 64 * 1024 << 4096;
        QTest::newRow("within the write buffer") << 40 << 32;
    }

    void failedWriteLeavesThePreviousFileWhole()
    {
        QFETCH(int, valueSize);
        QFETCH(int, sizeLimit);
        openStore("OnTop\nfalse\nNetStat\n0\n");
        const QByteArray before = readFile(prefsPath());
        EasyPrefs::SetPrefString("Big", QString(valueSize, QLatin1Char('x')));

        // A file-size limit makes the write fail part way, as a full disk would.
        std::signal(SIGXFSZ, SIG_IGN);
        rlimit old{};
        QCOMPARE(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        small.rlim_cur = rlim_t(sizeLimit);
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &small), 0);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^Vexlo: the settings could not be saved to "));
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
