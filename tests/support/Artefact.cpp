/*
 * Grabs a window into a PNG file in the folder an environment variable names, for a test's
 * artefacts.
 */
#include "Artefact.h"

#include <QDir>
#include <QPixmap>
#include <QTest>
#include <QWidget>

void saveArtefact(QWidget* window, const QString& name)
{
    const QString folder = qEnvironmentVariable("VEXLO_TEST_ARTIFACTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    QVERIFY(window->grab().save(folder + u'/' + name + QStringLiteral(".png")));
}
