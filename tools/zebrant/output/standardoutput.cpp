#include "output/standardoutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include <fcntl.h>
#include <unistd.h>

namespace ZebrantTool {

namespace {

// Written only by the thread that prints; every command prints from one thread.
int firstError = 0;
bool reported = false;

void remember(int error)
{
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

QString flushStandardOutput()
{
    errno = 0;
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
        if (opened >= 0 && opened != descriptor) {
            dup2(opened, descriptor);
            close(opened);
        }
    }
}

} // namespace ZebrantTool
