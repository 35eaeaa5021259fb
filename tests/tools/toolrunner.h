/*
 * Runs one tool process per call: it feeds the given bytes to the tool, closes its standard input
 * so that a reading tool sees the end, and blocks until the process finishes before collecting
 * status and output.
 */
#ifndef ZEBRANT_TESTS_TOOLRUNNER_H
#define ZEBRANT_TESTS_TOOLRUNNER_H

// Runs the zebrant tool the way a shell would and collects what it prints.

#include <QtCore/QByteArray>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>

namespace ZebrantTest {

struct ToolRun
{
    // A crash also leaves -1 here, which no expected exit status equals.
    int status = -1;
    QByteArray out;
    QByteArray err;
};

inline ToolRun runZebrant(const QStringList &arguments, const QByteArray &input = QByteArray(),
                          const QString &workingDir = QString())
{
    QProcess process;
    if (!workingDir.isEmpty())
        process.setWorkingDirectory(workingDir);
    process.start(QStringLiteral(ZEBRANT_TOOL_PATH), arguments);
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(120000);
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            process.readAllStandardOutput(), process.readAllStandardError()};
}

} // namespace ZebrantTest

#endif // ZEBRANT_TESTS_TOOLRUNNER_H
