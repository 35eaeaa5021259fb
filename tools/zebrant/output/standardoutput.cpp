#include "output/standardoutput.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace ZebrantTool {

namespace {

// Written only by the thread that prints; every command prints from one thread.
int firstError = 0;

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

QString finishStandardOutput()
{
    errno = 0;
    if (std::fflush(stdout) != 0 || std::ferror(stdout))
        remember(errno);
    if (!firstError)
        return QString();
    return QStringLiteral("cannot write to standard output: %1").arg(QString::fromLocal8Bit(std::strerror(firstError)));
}

} // namespace ZebrantTool
