#include "core/EasyPrefs.h"

#include "platform/Numbers.h"

#include <QDir>
#include <QFile>
#include <QSaveFile>
#include <QStandardPaths>
#include <QStringList>

namespace EasyPrefs {

namespace {

struct Store {
    QString prefFile;
    // Index 0 is an unused empty entry; entries live at 1 and up.
    QStringList prefNames{QString()};
    QStringList prefItems{QString()};
};

Store& store()
{
    static Store s;
    return s;
}

qsizetype indexOf(const QString& name)
{
    const QStringList& names = store().prefNames;
    for (qsizetype k = 1; k < names.size(); ++k) {
        if (names[k] == name)
            return k;
    }
    return -1;
}

// A line end inside a name or value would break the two-lines-per-entry format.
QString oneLine(QString text)
{
    text.replace(QLatin1String("\r\n"), QLatin1String(" "));
    text.replace(u'\r', u' ');
    text.replace(u'\n', u' ');
    return text;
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

    QFile file(store().prefFile);
    if (!file.exists()) {
        if (file.open(QIODevice::WriteOnly))
            file.close();
        return;
    }
    if (!file.open(QIODevice::ReadOnly))
        return;

    QList<QByteArray> lines = file.readAll().split('\n');
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast(); // the line end of the last line, not an empty line
    for (QByteArray& line : lines) {
        if (line.endsWith('\r'))
            line.chop(1);
    }
    // End of file is looked at only before a name line: an odd last name gets "".
    for (qsizetype i = 0; i < lines.size(); i += 2) {
        store().prefNames << QString::fromUtf8(lines[i]);
        store().prefItems << (i + 1 < lines.size() ? QString::fromUtf8(lines[i + 1]) : QString());
    }
}

bool HasPref(const QString& name)
{
    return indexOf(name) >= 0;
}

QString GetPrefString(const QString& name, const QString& defaultValue)
{
    const qsizetype k = indexOf(name);
    return k < 0 ? defaultValue : store().prefItems[k];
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
        store().prefItems[k] = value;
        return;
    }
    store().prefNames << name;
    store().prefItems << value;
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

    QByteArray contents;
    const Store& s = store();
    for (qsizetype k = 1; k < s.prefNames.size(); ++k) {
        contents += oneLine(s.prefNames[k]).toUtf8() + '\n';
        contents += oneLine(s.prefItems[k]).toUtf8() + '\n';
    }

    QSaveFile file(s.prefFile);
    if (!file.open(QIODevice::WriteOnly))
        return false;
    if (file.write(contents) != contents.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

} // namespace EasyPrefs
