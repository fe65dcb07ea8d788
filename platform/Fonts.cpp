#include "platform/Fonts.h"

#include <QApplication>
#include <QFont>
#include <QFontDatabase>

namespace platform {

namespace {

// Debian's fonts-liberation2: Liberation Sans has Helvetica's widths, Liberation Mono those
// of the common monospace faces.
const QString kFolder = QStringLiteral("/usr/share/fonts/truetype/liberation2/");
const char* const kSansFiles[] = {"LiberationSans-Regular.ttf", "LiberationSans-Bold.ttf",
                                  "LiberationSans-Italic.ttf", "LiberationSans-BoldItalic.ttf"};
const char* const kMonospaceFiles[] = {"LiberationMono-Regular.ttf", "LiberationMono-Bold.ttf"};

// Loads `files` and returns the family they hold, or an empty text when none loaded.
template <std::size_t N>
QString load(const char* const (&files)[N], QStringList& missing)
{
    QString family;
    for (const char* file : files) {
        const QString path = kFolder + QLatin1String(file);
        const int id = QFontDatabase::addApplicationFont(path);
        const QStringList families = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
        if (families.isEmpty())
            missing << path;
        else if (family.isEmpty())
            family = families.first();
    }
    return family;
}

QString& loadedSans()
{
    static QString family;
    return family;
}

QString& loadedMonospace()
{
    static QString family;
    return family;
}

} // namespace

QStringList useDesignFaces()
{
    QStringList missing;
    loadedSans() = load(kSansFiles, missing);
    loadedMonospace() = load(kMonospaceFiles, missing);

    if (!loadedSans().isEmpty()) {
        // A substitution is consulted before the desktop's own fallback for a family it
        // does not have, so "Helvetica" never ends up as the desktop's sans face.
        QFont::insertSubstitution(QStringLiteral("Helvetica"), loadedSans());
        QFont::insertSubstitution(QStringLiteral("System"), loadedSans());
        // The platform's standard size stays; setting the font without a class drops the
        // per-class fonts of the desktop theme, so every control starts from this face.
        QFont font = QApplication::font();
        font.setFamilies({loadedSans()});
        QApplication::setFont(font);
    }
    if (!loadedMonospace().isEmpty())
        QFont::insertSubstitution(QStringLiteral("Monaco"), loadedMonospace());
    return missing;
}

QString sansFamily()
{
    return loadedSans();
}

QString monospaceFamily()
{
    return loadedMonospace();
}

} // namespace platform
