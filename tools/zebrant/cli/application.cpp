#include "cli/application.h"

#include <QtCore/QCoreApplication>
#include <QtGui/QGuiApplication>

#include <clocale>
#include <cstdlib>
#include <langinfo.h>
#include <memory>
#include <string>
#include <strings.h>

namespace ZebrantTool {

namespace {

int *applicationArgc = nullptr;
char **applicationArgv = nullptr;
std::unique_ptr<QCoreApplication> application;
bool withFonts = false;
bool started = false;

QtMessageHandler previousMessageHandler = nullptr;

// Starting the GUI application complains when XDG_RUNTIME_DIR is unset, as it
// is under cron and in containers. The tool never uses that folder, and the
// complaint would bury its own messages on standard error.
void withoutRuntimeDirWarning(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg && message.startsWith(QLatin1String("QStandardPaths: XDG_RUNTIME_DIR not set")))
        return;
    if (previousMessageHandler)
        previousMessageHandler(type, context, message);
}

bool encodingIsUtf8()
{
    const char *codeset = nl_langinfo(CODESET);
    return codeset && (strcasecmp(codeset, "UTF-8") == 0 || strcasecmp(codeset, "utf8") == 0);
}

} // namespace

// Only the environment changes: the program itself stays in the C locale
// until Qt applies the environment's, as it did before.
void useUtf8Locale()
{
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    std::setlocale(LC_ALL, "");
    const bool utf8 = encodingIsUtf8();
    std::setlocale(LC_ALL, previous.c_str());
    if (utf8)
        return;
    // LC_ALL would outrank LC_CTYPE; its choice stays for every other
    // category through LANG.
    if (const char *all = std::getenv("LC_ALL"); all && *all) {
        setenv("LANG", all, 1);
        unsetenv("LC_ALL");
    }
    setenv("LC_CTYPE", "C.UTF-8", 1);
}

void setApplicationArguments(int &argc, char **argv)
{
    applicationArgc = &argc;
    applicationArgv = argv;
}

void startApplication(const ApplicationNeeds &needs)
{
    if (started)
        return;
    if (!needs.fonts && !needs.imagePlugins) {
        // Qt's built-in formats need no application object at all, and
        // without plug-in folders Qt does not open every image-format module
        // to read its metadata: a third of the start-up time of a small PNG.
        QCoreApplication::setLibraryPaths(QStringList());
        started = true;
        return;
    }
    started = true;
    if (!needs.fonts) {
        application = std::make_unique<QCoreApplication>(*applicationArgc, applicationArgv);
        return;
    }
    // The tool never shows a window; it only needs fonts.
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    previousMessageHandler = qInstallMessageHandler(withoutRuntimeDirWarning);
    application = std::make_unique<QGuiApplication>(*applicationArgc, applicationArgv);
    qInstallMessageHandler(previousMessageHandler);
    withFonts = true;
}

bool applicationHasFonts()
{
    return withFonts;
}

void stopApplication()
{
    application.reset();
}

} // namespace ZebrantTool
