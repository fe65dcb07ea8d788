#pragma once

// Writing a file where it is, for a folder in which no temporary file can be made beside it
// (an atomic save's temporary, renamed over the file). Qt's own way (QSaveFile's direct
// write fallback) empties the file before it writes, so on a full disk the file is cut.

#include <QByteArray>
#include <QString>

namespace platform {

// Whether the permissions of `folder` forbid this user to create files in it (EACCES). A
// folder that is read-only for another reason (an immutable one, a read-only file system)
// does not count: there the file is no more writable in place than beside.
bool folderDeniesNewFiles(const QString& folder);

struct InPlaceWrite {
    bool written = false;
    QString error; // why not, when not written (the system's words)
};

// Replaces the contents of the existing regular file at `path` by `contents`, in place.
// Room on the disk for the new contents is had before a byte of the file changes: when it
// cannot be had (a full disk, a quota), the file is left as it was, byte for byte and the
// same length. A failure after the writing began (an I/O error) can leave the file part old,
// part new. On success the contents are on the disk (fsync) when this returns.
InPlaceWrite writeFileInPlace(const QString& path, const QByteArray& contents);

} // namespace platform
