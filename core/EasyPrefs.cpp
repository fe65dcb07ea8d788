#include "core/EasyPrefs.h"

#include "platform/FileInPlace.h"
#include "platform/Numbers.h"

#include <QDateTime>
#include <QDebug>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace EasyPrefs {

namespace {

// Names and values are held as the bytes the file gave, so an entry that no code sets is
// written back byte for byte, even where those bytes are not UTF-8 (a value typed in another
// editor's encoding). The getters decode them as UTF-8; the setters store UTF-8.
struct Store {
    QString prefFile;
    // Index 0 is an unused empty entry; entries live at 1 and up.
    QList<QByteArray> prefNames{QByteArray()};
    QList<QByteArray> prefItems{QByteArray()};
    // The file exists but could not be read: the store does not hold its settings, so a
    // save would replace them with defaults.
    bool fileUnread = false;
};

Store& store()
{
    static Store s;
    return s;
}

qsizetype indexOf(const QString& name)
{
    const QByteArray key = name.toUtf8();
    const QList<QByteArray>& names = store().prefNames;
    for (qsizetype k = 1; k < names.size(); ++k) {
        if (names[k] == key)
            return k;
    }
    return -1;
}

// A line end inside a name or value would break the two-lines-per-entry format. In UTF-8
// CR and LF never occur inside another character, so this works on the bytes.
QByteArray oneLine(QByteArray bytes)
{
    bytes.replace("\r\n", " ");
    bytes.replace('\r', ' ');
    bytes.replace('\n', ' ');
    return bytes;
}

// The file's lines. CR LF, a lone LF and a lone CR (the line end of older Mac editors)
// each end a line; a line end after the last line adds no empty line.
QList<QByteArray> splitLines(const QByteArray& contents)
{
    QList<QByteArray> lines;
    qsizetype start = 0;
    for (qsizetype i = 0; i < contents.size(); ++i) {
        const char c = contents[i];
        if (c != '\r' && c != '\n')
            continue;
        lines << contents.mid(start, i - start);
        if (c == '\r' && i + 1 < contents.size() && contents[i + 1] == '\n')
            ++i;
        start = i + 1;
    }
    if (start < contents.size())
        lines << contents.mid(start);
    return lines;
}

// The temporary files an atomic save writes beside the file ("NAME." and six random
// letters) stay behind when the program is killed in the middle; they are removed at the
// next start. One written within the last minute may belong to another copy saving right
// now. A suffix in one case only ("NAME.backup") is more likely the user's own file.
void removeStaleSaveTemporaries(const QDir& folder, const QString& name)
{
    constexpr qint64 staleAfterSeconds = 60;
    const QRegularExpression temporary(QRegularExpression::anchoredPattern(
        QRegularExpression::escape(name) + QStringLiteral("\\.(?=.*[a-z])(?=.*[A-Z])[A-Za-z]{6}")));
    const QDateTime now = QDateTime::currentDateTimeUtc();
    const QFileInfoList files = folder.entryInfoList(QDir::Files | QDir::Hidden | QDir::NoSymLinks);
    for (const QFileInfo& file : files) {
        if (temporary.match(file.fileName()).hasMatch()
            && file.lastModified().toUTC().secsTo(now) > staleAfterSeconds)
            QFile::remove(file.filePath());
    }
}

// The store tells its callers nothing, and closing the window goes on regardless: a lost
// save is at least said.
void sayNotSaved(const QString& reason)
{
    qWarning().noquote() << "Vexlo: the settings could not be saved to" << store().prefFile << "(" + reason + ")";
}

} // namespace

QString preferencesFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

QString prefFilePath()
{
    return store().prefFile;
}

void reset()
{
    store() = Store{};
}

void InitPrefFile(const QString& name)
{
    const QString folder = preferencesFolder();
    QDir().mkpath(folder);
    store().prefFile = QDir(folder).filePath(name);
    removeStaleSaveTemporaries(QDir(folder), name);

    QFile file(store().prefFile);
    if (!file.exists()) {
        if (file.open(QIODevice::WriteOnly))
            file.close();
        return;
    }
    if (!file.open(QIODevice::ReadOnly)) {
        store().fileUnread = true;
        qWarning().noquote() << "Vexlo: the settings could not be read from" << store().prefFile
                             << "(" + file.errorString() + ")";
        return;
    }

    const QList<QByteArray> lines = splitLines(file.readAll());
    // End of file is looked at only before a name line: an odd last name gets "".
    for (qsizetype i = 0; i < lines.size(); i += 2) {
        store().prefNames << lines[i];
        store().prefItems << (i + 1 < lines.size() ? lines[i + 1] : QByteArray());
    }
}

bool HasPref(const QString& name)
{
    return indexOf(name) >= 0;
}

QString GetPrefString(const QString& name, const QString& defaultValue)
{
    const qsizetype k = indexOf(name);
    return k < 0 ? defaultValue : QString::fromUtf8(store().prefItems[k]);
}

std::int64_t GetPrefNumber(const QString& name, std::int64_t defaultValue)
{
    const QString text = GetPrefString(name, QString::number(defaultValue));
    return platform::truncToInt64(platform::val(text));
}

bool GetPrefBoolean(const QString& name, bool defaultValue)
{
    return GetPrefString(name, defaultValue ? QStringLiteral("true") : QStringLiteral("false"))
        == QLatin1String("true");
}

void SetPrefString(const QString& name, const QString& value)
{
    const qsizetype k = indexOf(name);
    if (k >= 0) {
        // A value set to the text it already reads as keeps its stored bytes: closing the
        // window sets every key, and an unchanged one must not lose bytes that are no UTF-8.
        if (QString::fromUtf8(store().prefItems[k]) != value)
            store().prefItems[k] = value.toUtf8();
        return;
    }
    store().prefNames << name.toUtf8();
    store().prefItems << value.toUtf8();
}

void SetPrefNumber(const QString& name, std::int64_t value)
{
    SetPrefString(name, QString::number(value));
}

void SetPrefBoolean(const QString& name, bool value)
{
    SetPrefString(name, value ? QStringLiteral("true") : QStringLiteral("false"));
}

bool WritePrefsFile()
{
    if (store().prefFile.isEmpty())
        return false;
    if (store().fileUnread) {
        sayNotSaved(QStringLiteral("it could not be read at start, and saving would replace what it holds"));
        return false;
    }

    QByteArray contents;
    const Store& s = store();
    for (qsizetype k = 1; k < s.prefNames.size(); ++k) {
        contents += oneLine(s.prefNames[k]) + '\n';
        contents += oneLine(s.prefItems[k]) + '\n';
    }

    QSaveFile file(s.prefFile);
    if (file.open(QIODevice::WriteOnly)) {
        // A write smaller than the device's buffer reaches the disk only on flush, and a flush
        // that fails inside commit() is not noticed there (the cut file would replace the whole
        // one): flush first, and commit only what was written.
        const bool written = file.write(contents) == contents.size() && file.flush() && file.commit();
        if (!written)
            sayNotSaved(file.errorString());
        return written;
    }

    // The atomic save needs a temporary beside the file. In a folder the user may not write,
    // but with the file itself writable, the settings are written in place instead (not
    // atomic, but better than losing them). Qt's own fallback for this empties the file
    // first, and cuts it on a full disk; ours has the room before it changes a byte.
    // QSaveFile refuses a file that is not writable before it tries the temporary, so a
    // writable file here means the temporary failed.
    const QFileInfo target(s.prefFile);
    const QString folder = QFileInfo(target.canonicalFilePath()).absolutePath(); // where a link points
    if (!target.isWritable() || !platform::folderDeniesNewFiles(folder)) {
        sayNotSaved(file.errorString());
        return false;
    }
    const platform::InPlaceWrite inPlace = platform::writeFileInPlace(s.prefFile, contents);
    if (!inPlace.written)
        sayNotSaved(inPlace.error);
    return inPlace.written;
}

} // namespace EasyPrefs
