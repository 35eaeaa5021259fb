#include "cli/scanmodule.h"

#include "commands/commands.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>

#include <dlfcn.h>

namespace ZebrantTool {

namespace {

constexpr const char moduleName[] = "zebrant-scan.so";

// No application object exists yet, so the tool's folder comes from the
// kernel rather than from QCoreApplication.
QString executableFolder()
{
    return QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).absolutePath();
}

// Beside the tool in the build tree, in the library folder once installed.
QStringList moduleCandidates()
{
    const QDir folder(executableFolder());
    return {folder.filePath(QLatin1String(moduleName)),
            QDir::cleanPath(folder.filePath(QLatin1String(ZEBRANT_TOOL_INSTALL_MODULE_DIR "/") + QLatin1String(moduleName)))};
}

} // namespace

int runScanCommand(const char *command, const char *entry, const QStringList &arguments)
{
    QString reasons;
    for (const QString &candidate : moduleCandidates()) {
        if (!QFileInfo::exists(candidate))
            continue;
        // The module stays loaded until the process ends: Qt keeps pointers
        // into it (its resources, its metatypes).
        void *handle = dlopen(QFile::encodeName(candidate).constData(), RTLD_NOW | RTLD_LOCAL);
        if (!handle) {
            reasons += QStringLiteral("; ") + QString::fromLocal8Bit(dlerror());
            continue;
        }
        using Entry = int (*)(const QStringList &);
        if (const auto run = reinterpret_cast<Entry>(dlsym(handle, entry)))
            return run(arguments);
        reasons += QStringLiteral("; %1 has no %2").arg(candidate, QLatin1String(entry));
    }
    return fail(UsageError, QStringLiteral("%1: cannot load %2 (looked in %3)%4")
                                    .arg(QLatin1String(command), QLatin1String(moduleName),
                                         moduleCandidates().join(QStringLiteral(", ")), reasons));
}

} // namespace ZebrantTool
