#include "platform/FileInPlace.h"

#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

InPlaceWrite failed(int error)
{
    return {false, QString::fromLocal8Bit(std::strerror(error))};
}

// Writes all `size` bytes at `offset`, across signals and short writes. Returns 0 or errno.
int writeAt(int fd, const char* bytes, std::size_t size, off_t offset)
{
    while (size > 0) {
        const ssize_t n = pwrite(fd, bytes, size, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return errno;
        if (n == 0)
            return EIO; // no progress and no reason: do not spin
        bytes += n;
        size -= std::size_t(n);
        offset += n;
    }
    return 0;
}

int truncateTo(int fd, off_t size)
{
    int result;
    do
        result = ftruncate(fd, size);
    while (result != 0 && errno == EINTR);
    return result == 0 ? 0 : errno;
}

// Makes sure the file can hold the whole of `contents`, changing neither its bytes nor its
// length, or returns errno and leaves the file as it found it. `tailWritten` says when the
// room past the old end was had by writing the new bytes that go there.
int reserve(int fd, const struct stat& before, const QByteArray& contents, bool* tailWritten)
{
    *tailWritten = false;
    const off_t oldSize = before.st_size;
    const off_t newSize = off_t(contents.size());
    if (newSize == 0)
        return 0;
#if defined(__linux__)
    // Linux's fallocate with KEEP_SIZE allocates the blocks without moving the end of the
    // file. posix_fallocate moves it: at once (a kill before the writing would leave zeros
    // after the old contents), and on ext4 part way when it runs out, so even a failed one
    // leaves zeros there; glibc's emulation of it, where the file system has none, writes
    // them itself.
    int result;
    do
        result = fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, newSize);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return 0;
    const int error = errno;
    if (error != EOPNOTSUPP && error != ENOSYS) {
        // Blocks it got before it ran out lie past the end, unseen but taking the room the
        // disk has left: give them back (a truncation to the same length frees them).
        struct stat after {};
        if (fstat(fd, &after) == 0 && after.st_blocks > before.st_blocks)
            truncateTo(fd, oldSize);
        return error;
    }
#endif
    // No allocation call for this file system: the room past the old end is had by writing
    // what goes there, which changes no old byte. Within the old length the file's own
    // blocks hold the new bytes.
    if (newSize <= oldSize)
        return 0;
    if (const int error = writeAt(fd, contents.constData() + oldSize, std::size_t(newSize - oldSize), oldSize)) {
        truncateTo(fd, oldSize);
        return error;
    }
    *tailWritten = true;
    return 0;
}

} // namespace

bool folderDeniesNewFiles(const QString& folder)
{
    // The effective ids decide, as they do for the open() that makes the temporary.
    return faccessat(AT_FDCWD, QFile::encodeName(folder).constData(), W_OK, AT_EACCESS) != 0
        && errno == EACCES;
}

InPlaceWrite writeFileInPlace(const QString& path, const QByteArray& contents)
{
    const QByteArray name = QFile::encodeName(path);
    // Write-only is enough: nothing here reads the file. No O_TRUNC: emptying the file
    // before the room for its new contents is known is what cuts it on a full disk.
    // O_NONBLOCK keeps a FIFO put in its place from holding the save until a reader comes.
    int fd;
    do
        fd = open(name.constData(), O_WRONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return failed(errno);

    // Once the file is open, every way out closes it; the result is kept until then.
    InPlaceWrite result;
    struct stat before {};
    const off_t newSize = off_t(contents.size());
    bool tailWritten = false;
    if (fstat(fd, &before) != 0) {
        result = failed(errno);
    } else if (!S_ISREG(before.st_mode)) {
        result.error = QStringLiteral("not a regular file");
    } else if (const int flags = fcntl(fd, F_GETFL); flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        result = failed(errno);
    } else if (const int noRoom = reserve(fd, before, contents, &tailWritten)) {
        // Nothing of the file has changed yet.
        result = failed(noRoom);
    } else {
        // The order keeps the file whole for as long as it can be:
        // 1. the room was had above, before anything changed, so running out of it is no
        //    longer a way for the writing to fail (except on a copy-on-write file system such
        //    as btrfs, where an overwrite needs new room no reservation promises; there a
        //    failure is still said, but the file can be left part new);
        // 2. the new contents go over the old from offset 0, into blocks the file owns;
        // 3. only then is a shorter file cut to its new length, so the old entries after the
        //    new bytes stay until all of those are in (a cut first, as O_TRUNC does, would
        //    also free the blocks, and with them the room just had);
        // 4. fsync, since a write-back error (NFS, delayed allocation) shows only there.
        const std::size_t head = std::size_t(tailWritten ? before.st_size : newSize);
        int error = writeAt(fd, contents.constData(), head, 0);
        if (error == 0)
            error = truncateTo(fd, newSize);
        if (error == 0) {
            int synced;
            do
                synced = fsync(fd);
            while (synced != 0 && errno == EINTR);
            error = synced == 0 ? 0 : errno;
        }
        result = error == 0 ? InPlaceWrite{true, QString()} : failed(error);
    }
    // A close after EINTR must not be repeated (the descriptor is gone); any other error of
    // it is a write the file system could not finish.
    if (close(fd) != 0 && errno != EINTR && result.written)
        result = failed(errno);
    return result;
}

} // namespace platform
