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
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <poll.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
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
    // What the child's work handed back after this marker on its standard error (the file
    // as it saw it, which may live in a mount only the child had); null when none came.
    QByteArray handedBack;
};

const QByteArray handBackMarker = QByteArrayLiteral("\n\x01--- the file after the save ---\x01\n");

// Writes all of `bytes` to `fd`, in the child.
bool writeAll(int fd, const char* bytes, std::size_t size)
{
    while (size > 0) {
        const ssize_t n = write(fd, bytes, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        bytes += n;
        size -= std::size_t(n);
    }
    return true;
}

// Hands the bytes of the file at `path` back to the parent on standard error, after the marker.
void handBackFile(const QString& path)
{
    const QByteArray contents = readFile(path);
    writeAll(STDERR_FILENO, handBackMarker.constData(), std::size_t(handBackMarker.size()));
    writeAll(STDERR_FILENO, contents.constData(), std::size_t(contents.size()));
}

// Exit codes by which the child says the condition could not be made.
constexpr int cannotDropPrivileges = 77;
constexpr int cannotReachFolder = 78;
constexpr int canStillCreateFiles = 79;

constexpr int canStillRead = 80;
constexpr int cannotMountSmallDisk = 81;
constexpr int cannotMakeImmutable = 82;
// Not a reason to skip: making the small disk went wrong after it was mounted (said on standard error).
constexpr int smallDiskNotMade = 90;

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
    case cannotMountSmallDisk:
        return "a small file system cannot be mounted in a private mount namespace here "
               "(that needs root, or the rights to unshare and mount)";
    case cannotMakeImmutable:
        return "a folder cannot be made immutable on a tmpfs here (an older kernel, or no right to)";
    default:
        return nullptr;
    }
}

// What the child must not be able to do before it runs its work.
enum class Denied { createInFolder, readFile };

// The disk the child saves on: the test's own, or a small one of the child's own with no
// room left, or with room but its folder made immutable.
enum class Disk { asItIs, full, immutable };

constexpr unsigned long pageSize = 4096; // a tmpfs hands out room in pages
constexpr const char* smallDiskSize = "size=64k";

// In the child, as root: mounts a small tmpfs over `folder` in a mount namespace of the
// child's own (so the parent never sees it, and it goes when the child ends), and puts the
// file that was at `file` in it (mode 0666). For a full disk it fills the rest of it and
// makes the folder read-only; for an immutable folder it leaves the folder's mode open to
// all and makes it immutable. Returns 0, cannotMountSmallDisk, cannotMakeImmutable, or
// smallDiskNotMade with the reason said.
int makeSmallDisk(const QByteArray& folder, const QByteArray& file, Disk disk)
{
    const QByteArray contents = readFile(QFile::decodeName(file));
    // Without a private "/" the mount would spread to the parent's namespace: mount nothing then.
    if (unshare(CLONE_NEWNS) != 0 || mount("none", "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
        return cannotMountSmallDisk;
    const QByteArray options = QByteArray(smallDiskSize) + ",mode=0755";
    if (mount("tmpfs", folder.constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0)
        return cannotMountSmallDisk;

    const auto fail = [](const char* what) {
        std::fprintf(stderr, "the small disk was not made: %s (%s)\n", what, std::strerror(errno));
        return smallDiskNotMade;
    };
    const int fd = open(file.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd < 0 || fchmod(fd, 0666) != 0 || !writeAll(fd, contents.constData(), std::size_t(contents.size()))
        || close(fd) != 0)
        return fail("the settings file could not be written");

    if (disk == Disk::immutable) {
        if (chmod(folder.constData(), 0777) != 0)
            return fail("the folder could not be opened to all");
        const int dir = open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        int flags = 0;
        if (dir < 0 || ioctl(dir, FS_IOC_GETFLAGS, &flags) != 0)
            return cannotMakeImmutable;
        flags |= FS_IMMUTABLE_FL;
        if (ioctl(dir, FS_IOC_SETFLAGS, &flags) != 0)
            return cannotMakeImmutable;
        close(dir);
        return 0;
    }

    const QByteArray fillerPath = folder + "/filler";
    const int filler = open(fillerPath.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (filler < 0)
        return fail("the filler could not be made");
    const QByteArray page(qsizetype(pageSize), 'f');
    for (;;) {
        const ssize_t n = write(filler, page.constData(), pageSize);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && errno == ENOSPC)
            break;
        if (n <= 0)
            return fail("the filler could not be written");
    }
    close(filler);
    struct statvfs room {};
    if (statvfs(folder.constData(), &room) != 0 || room.f_bavail != 0) {
        errno = 0;
        return fail("room is left beside the filler");
    }
    if (chmod(folder.constData(), 0555) != 0)
        return fail("the folder could not be made read-only");
    return 0;
}

// Runs `work` (its result is the exit code) in a child process that cannot create files in
// `folder` (the folder made read-only by the caller, or by the child on a small disk), or cannot
// read `file` (made unreadable by the caller). Root ignores permission bits, so a root test
// drops to the unprivileged uid/gid 65534 in the child first. The child checks that it really
// is denied, and exits with one of the codes above when it is not. Its standard error is
// collected, and split from what the work hands back; Qt's own message handler is put back
// so that warnings go to standard error as they do in the application.
ChildRun runDenied(Denied denied, const QString& folder, const QString& file, int (*work)(),
                   Disk disk = Disk::asItIs)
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
        if (disk != Disk::asItIs) {
            if (geteuid() != 0)
                _exit(cannotMountSmallDisk);
            if (const int notMade = makeSmallDisk(folderPath, filePath, disk))
                _exit(notMade);
        }
        if (geteuid() == 0) {
            const gid_t nobody = 65534;
            if (setgroups(0, nullptr) != 0 || setresgid(nobody, nobody, nobody) != 0
                || setresuid(nobody, nobody, nobody) != 0)
                _exit(cannotDropPrivileges);
        }
        if (access(folderPath.constData(), X_OK) != 0)
            _exit(cannotReachFolder);
        if (denied == Denied::createInFolder) {
            // An immutable folder refuses everyone (EPERM); a read-only one refuses the user (EACCES).
            const int refused = disk == Disk::immutable ? EPERM : EACCES;
            const int probe = open(probePath.constData(), O_WRONLY | O_CREAT | O_EXCL, 0600);
            if (probe >= 0 || errno != refused) {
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
    const qsizetype handBack = result.standardError.indexOf(handBackMarker);
    if (handBack >= 0) {
        result.handedBack = result.standardError.mid(handBack + handBackMarker.size());
        result.standardError.truncate(handBack);
    }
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
        QTest::addColumn<int>("disk");
        QTest::addColumn<QByteArray>("before");
        QTest::addColumn<QString>("name");       // set in the store before the save
        QTest::addColumn<QString>("value");
        QTest::addColumn<QByteArray>("after");   // the file after the save
        // The failure said (the system's words: "No space left on device" in English); empty:
        // saved, nothing said.
        QTest::addColumn<QByteArray>("reason");

        const QByteArray small = "OnTop\nfalse\n";
        const QByteArray smallSet = small + "NetStat\n2\n";
        QTest::newRow("file writable: written in place")
            << true << int(Disk::asItIs) << small << "NetStat" << "2" << smallSet << QByteArray();
        // Qt's own words for it; only the start of the line is checked.
        QTest::newRow("file read-only: not written, and said")
            << false << int(Disk::asItIs) << small << "NetStat" << "2" << small << QByteArray("?");
        // Immutable, its mode open to all: the folder's permissions do not deny it, so no
        // save in place either.
        QTest::newRow("immutable folder: not written in place, and said")
            << true << int(Disk::immutable) << small << "NetStat" << "2" << small
            << QByteArray(std::strerror(EPERM));

        // A save in place on a disk with no room left. A tmpfs gives room by the page.
        const auto entries = [](int memoSize) {
            return "OnTop\nfalse\nNetStat\n2\nMemo\n" + QByteArray(memoSize, 'm') + "\nCallsign\nAB1CD\n";
        };
        // One page, filled to 4009 bytes; with a new entry it needs a second page.
        const QByteArray onePage = entries(4009 - entries(0).size());
        const QByteArray newEntry = QByteArray(200, 'n');
        QTest::newRow("full disk, more pages: file left whole, and said")
            << true << int(Disk::full) << onePage << "Memo2" << QString::fromLatin1(newEntry)
            << onePage << QByteArray(std::strerror(ENOSPC));
        // Longer, but within the page the file has: written.
        const QByteArray threeQuarters = entries(3000);
        QTest::newRow("full disk, longer within its page: written in place")
            << true << int(Disk::full) << threeQuarters << "Memo2" << QString::fromLatin1(newEntry)
            << threeQuarters + "Memo2\n" + newEntry + "\n" << QByteArray();
        // Shorter (two pages to two): written, and the old file's tail is gone.
        QTest::newRow("full disk, shorter: written in place, no old tail")
            << true << int(Disk::full) << entries(6000) << "Memo" << QString(4500, QLatin1Char('s'))
            << entries(0).replace("Memo\n", "Memo\n" + QByteArray(4500, 's')) << QByteArray();
    }

    void saveInAFolderThatCannotBeWritten()
    {
        QFETCH(bool, fileWritable);
        QFETCH(int, disk);
        const bool smallDisk = Disk(disk) != Disk::asItIs;
        QFETCH(QByteArray, before);
        QFETCH(QString, name);
        QFETCH(QString, value);
        QFETCH(QByteArray, after);
        QFETCH(QByteArray, reason);
        openStore(before);
        EasyPrefs::SetPrefString(name, value);
        if (Disk(disk) == Disk::full && !reason.isEmpty()) {
            // The new contents really need a page more than the file holds.
            QVERIFY(quint64(before.size()) <= pageSize);
            QVERIFY(quint64(before.size() + name.size() + value.size() + 2) > pageSize);
        }

        const QString folder = config_.filePath(QStringLiteral("vexlo"));
        // An unprivileged child must reach the folder through the temporary one.
        QVERIFY(QFile::setPermissions(config_.path(), everyoneReads | everyoneEnters | QFile::WriteOwner));
        QVERIFY(QFile::setPermissions(prefsPath(), fileWritable ? everyoneReads | everyoneWrites : everyoneReads));
        // On a small disk the child makes the folder read-only (or immutable) in its own mount.
        if (!smallDisk)
            QVERIFY(QFile::setPermissions(folder, everyoneReads | everyoneEnters));
        const ChildRun child = runDenied(
            Denied::createInFolder, folder, prefsPath(),
            [] {
                const int saved = EasyPrefs::WritePrefsFile() ? 0 : 1;
                handBackFile(EasyPrefs::prefFilePath());
                return saved;
            },
            Disk(disk));
        QVERIFY(QFile::setPermissions(folder, everyoneReads | everyoneEnters | QFile::WriteOwner));
        QVERIFY(QFile::setPermissions(prefsPath(), QFile::ReadOwner | QFile::WriteOwner));

        if (const char* reasonToSkip = whyTheConditionWasNotMade(child.exitCode))
            QSKIP(reasonToSkip);
        QVERIFY2(child.exitCode == 0 || child.exitCode == 1,
                 ("the child saving the settings failed (" + QByteArray::number(child.exitCode)
                  + ") or did not end within 30 s: " + child.standardError).constData());
        QVERIFY2(!child.handedBack.isNull(), "the child handed back no file");
        // The small disk was the child's alone: the test's own folder is no mount, and its file untouched.
        if (smallDisk) {
            struct stat top {}, inside {};
            QCOMPARE(stat(QFile::encodeName(config_.path()).constData(), &top), 0);
            QCOMPARE(stat(QFile::encodeName(folder).constData(), &inside), 0);
            QVERIFY2(top.st_dev == inside.st_dev, "the small disk is still mounted outside the child");
            QCOMPARE(readFile(prefsPath()), before);
        } else {
            QCOMPARE(readFile(prefsPath()), child.handedBack);
        }

        QVERIFY2(child.handedBack == after,
                 ("the file after the save has " + QByteArray::number(child.handedBack.size()) + " bytes ("
                  + QByteArray::number(after.size()) + " expected) and ends in \"" + child.handedBack.right(24)
                  + "\"; said: " + child.standardError)
                     .constData());
        if (reason.isEmpty()) {
            QCOMPARE(child.exitCode, 0);
            QCOMPARE(child.standardError, QByteArray());
        } else {
            QCOMPARE(child.exitCode, 1);
            const QByteArray said = "Vexlo: the settings could not be saved to " + QFile::encodeName(prefsPath());
            if (reason == "?")
                QVERIFY2(child.standardError.startsWith(said + " ("), child.standardError.constData());
            else
                QCOMPARE(child.standardError, said + " (" + reason + ")\n");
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
