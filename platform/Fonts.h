#pragma once

#include <QString>
#include <QStringList>

namespace platform {

// The layout was drawn for faces of Helvetica's widths. The application brings its own
// (Debian's Liberation fonts) instead of taking whatever sans face the desktop falls back
// on, which is wider and makes neighbouring labels run together.
//
// Loads the font files, makes the sans face the "System" face (the application font, at
// the platform's standard size) and the face of "Helvetica", and the monospace face that
// of "Monaco". Call it once, after the QApplication exists and before any window is made.
// Returns the font files that could not be loaded, each with its path; empty when all
// were. With files missing the faces that did load are still used.
QStringList useDesignFaces();

// The families that stand for "System" (and "Helvetica"), and for "Monaco".
QString sansFamily();
QString monospaceFamily();

} // namespace platform
