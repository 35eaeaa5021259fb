#ifndef ZEBRANT_TOOL_APPLICATION_H
#define ZEBRANT_TOOL_APPLICATION_H

namespace ZebrantTool {

// What a command needs of Qt beyond its core; each costs start-up time, so
// a command asks only for what its arguments call for.
struct ApplicationNeeds
{
    bool fonts = false;         // text is measured or drawn (a GUI application, offscreen)
    bool imagePlugins = true;   // formats beyond Qt's built-in PNG, BMP, PPM, XBM and XPM
};

// Makes the character encoding UTF-8 when the environment names none or
// another (no LANG at all under env -i, cron and in containers), before Qt
// looks: Qt 6.8 would switch to UTF-8 itself, but with a four-line warning
// on standard error in every run. Called first in main.
void useUtf8Locale();

// Remembers main's arguments; the application object is made later, when
// the command knows what it needs.
void setApplicationArguments(int &argc, char **argv);

// Creates the application object once: none at all when neither fonts nor
// plug-ins are needed (Qt's built-in image formats work without one), a
// core application when only plug-ins are, a GUI application on the
// offscreen platform for fonts. A second call changes nothing, so the first
// command to ask decides.
void startApplication(const ApplicationNeeds &needs);

// Whether the running application can draw text (fonts and SVG need it).
bool applicationHasFonts();

// Destroys the application object, before main returns.
void stopApplication();

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_APPLICATION_H
