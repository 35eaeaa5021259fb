#ifndef ZEBRANT_TOOL_OUTPUTFILE_H
#define ZEBRANT_TOOL_OUTPUTFILE_H

#include <QtCore/QByteArray>
#include <QtCore/QString>

namespace ZebrantTool {

// The one place that writes output files. bytes go to a temporary file
// beside path; only when every write, the flush and the sync succeeded does
// it replace path, so a full disk or a failing device leaves the old file as
// it was and no temporary file behind. A device or a named pipe is written
// to directly (a rename would replace it). "-" writes to standard output,
// where a failed or short write is an error too. Returns an error message naming
// path, or an empty string on success.
QString writeOutput(const QString &path, const QByteArray &bytes);

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_OUTPUTFILE_H
