/*
 * Carries file names that are not valid UTF-8 through QString, and opens and writes files under
 * such names. fromNativeBytes stores a byte it cannot decode as a code unit from 0xdc80 to 0xdcff,
 * and nativeBytes turns these units back into bytes. NativePath and writeNativePath pass the raw
 * bytes to system calls and give Qt a path under /proc/self/fd, which a QString can express.
 */
#include "cli/nativenames.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryFile>

#include <algorithm>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ZebrantTool {

namespace {

constexpr char16_t firstEscape = 0xdc80;
constexpr char16_t lastEscape = 0xdcff;

bool isEscape(QChar c)
{
    return c.unicode() >= firstEscape && c.unicode() <= lastEscape;
}

// Length of the UTF-8 sequence at bytes[i], or 0 when none starts there
// (overlong forms, surrogates and values past U+10FFFF included).
int utf8SequenceAt(const QByteArray &bytes, qsizetype i)
{
    // Tries one to four bytes and takes the first length that decodes and encodes back to the same
    // bytes. A genuine U+FFFD is refused too, so its three bytes are escaped one by one.
    const QByteArray one = bytes.mid(i, 4);
    for (int length = 1; length <= one.size(); ++length) {
        const QByteArray candidate = one.left(length);
        const QString decoded = QString::fromUtf8(candidate);
        if (decoded.toUtf8() == candidate && !decoded.contains(QChar::ReplacementCharacter))
            return length;
    }
    return 0;
}

QString systemError(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

// The umask, read without setting it: other threads create files meanwhile.
mode_t currentUmask()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (status.open(QIODevice::ReadOnly)) {
        for (const QByteArray &line : status.readAll().split('\n')) {
            if (line.startsWith("Umask:"))
                return mode_t(line.mid(6).trimmed().toUInt(nullptr, 8));
        }
    }
    // Used when /proc cannot be read or has no such line; a new file then gets mode 0644.
    return 022;
}

QString writeAllTo(QFile &file, const QByteArray &bytes, const QString &displayName)
{
    qint64 written = 0;
    while (written < bytes.size()) {
        // Cleared so that a failure without a system error falls back to Qt's text instead of
        // reporting a stale errno. A write of zero bytes counts as a failure, or the loop would
        // not end.
        errno = 0;
        const qint64 n = file.write(bytes.constData() + written, bytes.size() - written);
        if (n <= 0)
            return QStringLiteral("cannot write %1: %2")
                    .arg(displayName, errno ? systemError(errno) : file.errorString());
        written += n;
    }
    return QString();
}

} // namespace

QString fromNativeBytes(const QByteArray &bytes)
{
    const QString decoded = QString::fromUtf8(bytes);
    if (decoded.toUtf8() == bytes && !decoded.contains(QChar::ReplacementCharacter))
        return decoded;
    QString text;
    text.reserve(bytes.size());
    for (qsizetype i = 0; i < bytes.size();) {
        if (uchar(bytes.at(i)) < 0x80) {
            text += QLatin1Char(bytes.at(i++));
            continue;
        }
        const int length = utf8SequenceAt(bytes, i);
        if (length) {
            text += QString::fromUtf8(bytes.constData() + i, length);
            i += length;
        } else {
            // Byte 0xe9 becomes 0xdce9, and nativeBytes computes 0xdce9 - 0xdc80 + 0x80 to get
            // 0xe9 back.
            text += QChar(char16_t(firstEscape + uchar(bytes.at(i)) - 0x80));
            ++i;
        }
    }
    return text;
}

QByteArray nativeBytes(const QString &text)
{
    if (!holdsForeignBytes(text))
        return QFile::encodeName(text);
    QByteArray bytes;
    QString run;
    for (const QChar c : text) {
        if (isEscape(c)) {
            // The ordinary text gathered so far has to go out before the escaped byte to keep the
            // order.
            bytes += run.toUtf8();
            run.clear();
            bytes += char(c.unicode() - firstEscape + 0x80);
        } else {
            run += c;
        }
    }
    return bytes + run.toUtf8();
}

bool holdsForeignBytes(const QString &text)
{
    return std::any_of(text.cbegin(), text.cend(), isEscape);
}

NativePath::NativePath(const QString &path) : m_path(path)
{
    if (!holdsForeignBytes(path))
        return;
    // Without O_NONBLOCK, opening a FIFO that has no writer would hang here.
    m_descriptor = ::open(nativeBytes(path).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_descriptor < 0) {
        m_error = errno;
        return;
    }
    m_path = QStringLiteral("/proc/self/fd/%1").arg(m_descriptor);
}

NativePath::~NativePath()
{
    // From here on the /proc/self/fd path no longer leads to the file, so users of the path must
    // be done with it.
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}

QString writeNativePath(const QString &path, const QByteArray &bytes, const QString &displayName)
{
    const QByteArray native = nativeBytes(path);
    const qsizetype slash = native.lastIndexOf('/');
    // "out" gives the folder ".", "/out" gives "/", and "a/out" gives "a".
    const QByteArray folder = slash < 0 ? QByteArray(".") : slash == 0 ? QByteArray("/") : native.left(slash);
    const QByteArray name = native.mid(slash + 1);
    const int directory = ::open(folder.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (directory < 0)
        return QStringLiteral("cannot write %1: %2").arg(displayName, systemError(errno));
    // Declared before the temporary file and so run after its destructor, which still needs this
    // descriptor to remove the file by its path.
    const auto closeDirectory = qScopeGuard([directory] { ::close(directory); });

    struct stat status {};
    // Devices and pipes, also behind a symbolic link, are written in place, since a rename would
    // replace them with a regular file. A directory goes on to the rename, which fails and reports
    // it.
    if (::fstatat(directory, name.constData(), &status, 0) == 0 && !S_ISREG(status.st_mode)
        && !S_ISDIR(status.st_mode)) {
        const int descriptor = ::openat(directory, name.constData(), O_WRONLY | O_CLOEXEC);
        if (descriptor < 0)
            return QStringLiteral("cannot write %1: %2").arg(displayName, systemError(errno));
        QFile file;
        file.open(descriptor, QIODevice::WriteOnly | QIODevice::Unbuffered, QFileDevice::AutoCloseHandle);
        return writeAllTo(file, bytes, displayName);
    }

    // Created in the target's folder because a rename cannot cross file systems. Readers see the
    // old content or the complete new one.
    QTemporaryFile temporary(QStringLiteral("/proc/self/fd/%1/.zebrant-XXXXXX").arg(directory));
    if (!temporary.open())
        return QStringLiteral("cannot write %1: %2").arg(displayName, temporary.errorString());
    QString error = writeAllTo(temporary, bytes, displayName);
    // flush hands Qt's buffer to the system first, as fsync covers just what has arrived there.
    // Both precede the rename, so the name does not point to unsaved data.
    if (error.isEmpty() && (!temporary.flush() || ::fsync(temporary.handle()) != 0))
        error = QStringLiteral("cannot write %1: %2").arg(displayName, systemError(errno));
    // QTemporaryFile creates its file for the owner alone; this gives it the mode of an ordinary
    // new file, such as 0644 under umask 022.
    if (error.isEmpty() && ::fchmod(temporary.handle(), 0666 & ~currentUmask()) != 0)
        error = QStringLiteral("cannot write %1: %2").arg(displayName, systemError(errno));
    const QByteArray temporaryName = QFile::encodeName(QFileInfo(temporary.fileName()).fileName());
    if (error.isEmpty() && ::renameat(directory, temporaryName.constData(), directory, name.constData()) != 0)
        error = QStringLiteral("cannot write %1: %2").arg(displayName, systemError(errno));
    // After the rename there is no temporary name left to remove; on an error auto-removal stays
    // on and deletes the leftover.
    if (error.isEmpty())
        temporary.setAutoRemove(false);
    return error;
}

} // namespace ZebrantTool
