/*
 * Serves the emulated meter on the master side of a pseudo-terminal and keeps a symbolic link
 * pointing at its slave device. open() checks the link path, openPty() makes a raw, non-blocking
 * pair with read and write notifiers, and pointLink() swaps the link onto the new device name.
 * unplug() undoes this, and replug() repeats the last two steps behind the same path. Bytes read
 * from the master go to takeCommands(), and writeToPeer() arms the write notifier when the master
 * takes less than it was given, so the base class drains the rest later.
 */
#include "fakemeter/PtyMeter.h"

#include <QFile>
#include <QSocketNotifier>
#include <QTemporaryDir>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <pty.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

namespace {

// Anything beyond this many bytes stays in the master and makes the read notifier fire again.
constexpr int kReadSize = 4096;

QString systemError()
{
    // Reads errno as it is now, which is why callers capture the text before closing descriptors.
    return QString::fromLocal8Bit(std::strerror(errno));
}

} // namespace

PtyMeter::PtyMeter(QObject *parent)
    : MeterLink(parent)
{
}

PtyMeter::~PtyMeter()
{
    close();
}

bool PtyMeter::fail(const QString &what)
{
    // Returns false so that callers can end with `return fail(...)`.
    m_error = what;
    return false;
}

bool PtyMeter::open(const QString &linkPath)
{
    // Closing first drops any earlier pseudo-terminal, link and temporary folder, so open() may be
    // called again.
    close();
    m_error.clear();
    if (linkPath.isEmpty()) {
        m_tempDir = std::make_unique<QTemporaryDir>();
        if (!m_tempDir->isValid())
            return fail(QStringLiteral("cannot create a temporary folder: ") + m_tempDir->errorString());
        m_linkPath = m_tempDir->filePath(QStringLiteral("meter"));
    } else {
        m_linkPath = linkPath;
    }
    struct stat st;
    // lstat judges the link itself rather than its target. A missing path passes and an existing
    // link is replaced by pointLink(); a regular file or folder there is refused.
    if (::lstat(QFile::encodeName(m_linkPath).constData(), &st) == 0 && !S_ISLNK(st.st_mode)) {
        const QString path = m_linkPath;
        // Cleared so that close() and removeLink() never touch the file that is already there.
        m_linkPath.clear();
        return fail(path + QStringLiteral(" exists and is not a symbolic link"));
    }
    // On failure the link path stays set, so a later replug() can try again behind the same path.
    if (!openPty() || !pointLink()) {
        unplug();
        return false;
    }
    return true;
}

void PtyMeter::close()
{
    unplug();
    m_linkPath.clear();
    m_tempDir.reset();
}

bool PtyMeter::openPty()
{
    int master = -1;
    int slave = -1;
    if (::openpty(&master, &slave, nullptr, nullptr, nullptr) != 0)
        return fail(QStringLiteral("openpty: ") + systemError());
    const char *name = ::ttyname(slave);
    termios tio;
    if (name == nullptr || ::tcgetattr(slave, &tio) != 0) {
        const QString error = systemError();
        ::close(master);
        ::close(slave);
        return fail(QStringLiteral("pseudo-terminal: ") + error);
    }
    ::cfmakeraw(&tio);
    ::tcsetattr(slave, TCSANOW, &tio);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    ::fcntl(master, F_SETFD, FD_CLOEXEC);
    ::fcntl(slave, F_SETFD, FD_CLOEXEC);

    // Descriptors are stored only after raw mode (no echo or line editing, so command bytes pass
    // unchanged), the non-blocking master and close-on-exec are set. An early failure leaves the
    // members as they were.
    m_master = master;
    m_slave = slave;
    m_devicePath = QFile::decodeName(name);
    m_readNotifier = new QSocketNotifier(master, QSocketNotifier::Read, this);
    connect(m_readNotifier, &QSocketNotifier::activated, this, &PtyMeter::readMaster);
    m_writeNotifier = new QSocketNotifier(master, QSocketNotifier::Write, this);
    // The write notifier stays off until a short write; left on, it would fire continually while
    // the master is writable.
    m_writeNotifier->setEnabled(false);
    connect(m_writeNotifier, &QSocketNotifier::activated, this, [this] {
        // It is switched off on each activation, and writeToPeer() switches it on again if the
        // drain is still short.
        m_writeNotifier->setEnabled(false);
        peerWritable();
    });
    return true;
}

bool PtyMeter::pointLink()
{
    // Made beside the link and renamed over it, so the path never dangles.
    const QByteArray link = QFile::encodeName(m_linkPath);
    // For example "/tmp/x/meter" gets a fresh name like "/tmp/x/meter.new1234".
    const QByteArray fresh = link + ".new" + QByteArray::number(::getpid());
    ::unlink(fresh.constData());
    // symlink() fails when the name exists, hence the unlink() before it.
    if (::symlink(QFile::encodeName(m_devicePath).constData(), fresh.constData()) != 0)
        return fail(QStringLiteral("symlink %1: ").arg(m_linkPath) + systemError());
    // rename() replaces the old link in one step.
    if (::rename(fresh.constData(), link.constData()) != 0) {
        const QString error = systemError();
        ::unlink(fresh.constData());
        return fail(QStringLiteral("symlink %1: ").arg(m_linkPath) + error);
    }
    return true;
}

void PtyMeter::removeLink()
{
    // Only our own link: another meter may have taken the path over.
    if (m_linkPath.isEmpty() || m_devicePath.isEmpty())
        return;
    const QByteArray link = QFile::encodeName(m_linkPath);
    char target[256];
    // readlink() does not add a terminator, so exactly n bytes are compared.
    const ssize_t n = ::readlink(link.constData(), target, sizeof target);
    if (n > 0 && QByteArray(target, n) == QFile::encodeName(m_devicePath))
        ::unlink(link.constData());
}

bool PtyMeter::unplug()
{
    // Pending output is forgotten before the master it was meant for is closed.
    dropOutput();
    removeLink();
    // The notifiers go before the master is closed, so they never watch a closed descriptor.
    delete m_readNotifier;
    m_readNotifier = nullptr;
    delete m_writeNotifier;
    m_writeNotifier = nullptr;
    if (m_master >= 0)
        ::close(m_master);
    if (m_slave >= 0)
        ::close(m_slave);
    m_master = -1;
    m_slave = -1;
    // Cleared only after removeLink(), which needs the device path to recognise its own link.
    m_devicePath.clear();
    return true;
}

bool PtyMeter::replug()
{
    if (isPlugged())
        return true;
    if (m_linkPath.isEmpty())
        return fail(QStringLiteral("replug before open"));
    if (!openPty() || !pointLink()) {
        unplug();
        return false;
    }
    return true;
}

void PtyMeter::readMaster()
{
    char buffer[kReadSize];
    // What the application wrote to the slave is read here from the master.
    const ssize_t n = ::read(m_master, buffer, sizeof buffer);
    if (n > 0) {
        takeCommands(QByteArray(buffer, n));
        return;
    }
    // With a non-blocking master, EAGAIN means nothing is there yet.
    if (n < 0 && (errno == EAGAIN || errno == EINTR))
        return;
    // Not expected while the own slave descriptor is open; stop rather than spin.
    if (m_readNotifier)
        m_readNotifier->setEnabled(false);
}

qint64 PtyMeter::writeToPeer(const char *data, qint64 size)
{
    if (m_master < 0)
        return -1;
    const ssize_t n = ::write(m_master, data, size_t(size));
    if (n < 0 && errno != EAGAIN && errno != EINTR)
        return -1;
    // EAGAIN or EINTR count as 0 bytes, so the caller waits for peerWritable().
    const qint64 written = n < 0 ? 0 : n;
    // For example, size 100 with 60 written leaves 40 bytes, and the notifier signals when more
    // fit.
    if (written < size)
        m_writeNotifier->setEnabled(true);
    return written;
}
