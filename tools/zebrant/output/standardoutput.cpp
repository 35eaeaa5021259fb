/*
 * Writes to the standard streams and remembers whether standard output lost anything. Standard
 * output is buffered by stdio, so a failure may show only at the flush, and the answer of
 * standardOutputFailed() is final only after that. Standard error bypasses stdio, and its failures
 * are not recorded.
 */
#include "output/standardoutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <csignal>
#include <ctime>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

namespace ZebrantTool {

namespace {

// Written only by the thread that prints; every command prints from one thread.
int firstError = 0;
// Silences only the message; firstError stays set, so the exit status still shows the failure.
bool reported = false;

void remember(int error)
{
    // Keeps the first cause, not its consequences. An errno of 0 becomes EIO, so that a failure
    // never looks like success.
    if (!firstError)
        firstError = error ? error : EIO;
}

} // namespace

bool writeStandardOutput(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return true;
    errno = 0;
    if (std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout) != size_t(bytes.size())) {
        remember(errno);
        return false;
    }
    return true;
}

void printLine(const QString &line)
{
    writeStandardOutput(line.toLocal8Bit() + '\n');
}

void writeStandardError(const QByteArray &bytes)
{
    // SIGPIPE goes to the thread that wrote; blocked there, it stays pending
    // and is taken back below instead of ending the process.
    sigset_t pipe;
    sigemptyset(&pipe);
    sigaddset(&pipe, SIGPIPE);
    sigset_t previous;
    pthread_sigmask(SIG_BLOCK, &pipe, &previous);
    const int savedErrno = errno;
    bool broken = false;
    qsizetype written = 0;
    while (written < bytes.size()) {
        const ssize_t n = ::write(STDERR_FILENO, bytes.constData() + written, size_t(bytes.size() - written));
        // A signal arrived before anything was written, so the same bytes are tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            broken = errno == EPIPE;
            break;
        }
        written += n;
    }
    // If the caller had SIGPIPE blocked already, a pending one may be its own and is left alone.
    // Otherwise it must be taken before the old mask returns, or it would be delivered then; the
    // zero timeout keeps this from waiting.
    if (broken && !sigismember(&previous, SIGPIPE)) {
        const timespec now{0, 0};
        sigtimedwait(&pipe, nullptr, &now);
    }
    pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    errno = savedErrno;
}

QString flushStandardOutput()
{
    errno = 0;
    // The stream's error flag outlasts the failed call, so this also finds writes made directly
    // through stdio.
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        remember(errno);
    if (!firstError || reported)
        return QString();
    reported = true;
    return QStringLiteral("cannot write to standard output: %1").arg(QString::fromLocal8Bit(std::strerror(firstError)));
}

bool standardOutputFailed()
{
    return firstError != 0;
}

void guardStandardDescriptors()
{
    for (const int descriptor : {STDIN_FILENO, STDOUT_FILENO, STDERR_FILENO}) {
        if (fcntl(descriptor, F_GETFD) != -1 || errno != EBADF)
            continue;
        const int opened = open("/dev/null", O_RDONLY);
        // open() returns the lowest free number and the loop counts upwards, so opened is normally
        // the wanted descriptor already; otherwise it is copied there and the spare closed.
        if (opened >= 0 && opened != descriptor) {
            dup2(opened, descriptor);
            close(opened);
        }
    }
}

} // namespace ZebrantTool
