#pragma once

#include "fakemeter/MeterLink.h"

#include <QString>

#include <memory>

class QSocketNotifier;
class QTemporaryDir;

// The meter on a pseudo-terminal: the application opens portPath() with
// QSerialPort, the emulator serves the master side. portPath() is a symbolic
// link that stays the same across unplug() and replug(), as a udev name does.
class PtyMeter : public MeterLink
{
    Q_OBJECT
public:
    explicit PtyMeter(QObject *parent = nullptr);
    ~PtyMeter() override;

    // Opens the pseudo-terminal and points `linkPath` at it. An empty path
    // puts the link in a temporary folder owned by this object. An existing
    // file at `linkPath` is replaced only when it is a symbolic link.
    bool open(const QString &linkPath = QString());
    // Unplugs and removes the link.
    void close();

    QString portPath() const { return m_linkPath; }
    // The pseudo-terminal behind the link now ("/dev/pts/N"); empty while unplugged.
    QString devicePath() const { return m_devicePath; }
    QString errorString() const { return m_error; }

    // Closes the master and the emulator's own slave descriptor, so that the
    // application's open port fails, and removes the link (the device is gone).
    bool unplug() override;
    // A new pseudo-terminal behind the same link.
    bool replug() override;
    bool isPlugged() const override { return m_master >= 0; }

protected:
    qint64 writeToPeer(const char *data, qint64 size) override;

private:
    bool openPty();
    bool pointLink();
    void removeLink();
    void readMaster();
    bool fail(const QString &what);

    std::unique_ptr<QTemporaryDir> m_tempDir;
    QString m_linkPath;
    QString m_devicePath;
    QString m_error;
    int m_master = -1;
    // Held open so that the master never reads EIO while the application has
    // its end closed.
    int m_slave = -1;
    QSocketNotifier *m_readNotifier = nullptr;
    QSocketNotifier *m_writeNotifier = nullptr;
};
