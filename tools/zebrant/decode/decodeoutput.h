#ifndef ZEBRANT_TOOL_DECODEOUTPUT_H
#define ZEBRANT_TOOL_DECODEOUTPUT_H

#include "commands/commands.h"

#include <Zebrant/scanresult.h>

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QTransform>

namespace ZebrantTool {

// What became of one file of `zebrant decode`.
struct DecodeOutcome
{
    ExitStatus status = Success;  // DataError: no code found; UsageError: error says why
    QString file;
    QList<Zebrant::ScanResult> results;
    QString error;
    // From the picture that was read to the file's own coordinates (an SVG
    // is read at a larger size than its own).
    QTransform toFile;
};

// The text form: exactly one line per file, and one per further code with
// --all. FILE<TAB>FORMAT<TAB>CONTENT<TAB>X,Y WIDTHxHEIGHT, with "none" as
// the format when no code was found and "error" (and the reason as content)
// when the file could not be read. Text content and file names are escaped
// (\\, \t, \n, \r, \xNN), binary content is hexadecimal; GS1 element
// strings and ISO/IEC 15434 message envelopes, which the reader gives as
// bytes, are text (their RS, GS and EOT as \x1e, \x1d, \x04). A GS1
// Digital Link adds a fifth field, its GS1 data in brackets.
QStringList textLines(const DecodeOutcome &outcome);

// Why the codes whose content is a GS1 Digital Link address (an http or
// https URI with a GS1 primary key in its path) do not count as one: their
// GS1 data fail a check, or break a rule of the links (one primary key, no
// identifier twice, qualifiers in the path). One message per such code.
QStringList digitalLinkProblems(const DecodeOutcome &outcome);

// The contents alone, one per line and as they are (binary content as its
// bytes); nothing for a file without a code.
QByteArray rawLines(const DecodeOutcome &outcome);

// One JSON object on one line: {"file", "barcodes": [...]} and "error" when
// the file could not be read. Each barcode has "format", "text" or "bytes"
// (base64), "position" (the four corners of the symbol's outline: a linear
// symbol's bars at whatever angle), "rect" (their bounds), "symbologyIdentifier",
// "mirrored", "mecard" for a contact card and "gs1DigitalLink" ("elements",
// each "ai" and "value", and "elementString") for a GS1 Digital Link, or
// ("error") for one whose data do not count. GS1
// element strings and message envelopes are "text", with their control
// characters (\u001d) as the symbol holds them.
QByteArray jsonLine(const DecodeOutcome &outcome);

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_DECODEOUTPUT_H
