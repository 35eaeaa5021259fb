#ifndef ZEBRANT_TOOL_BATCH_H
#define ZEBRANT_TOOL_BATCH_H

#include "encode/encodejob.h"

#include <QtCore/QByteArray>

#include <QtCore/QString>
#include <QtCore/QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace ZebrantTool {

// One symbol of a batch, or the reason its line cannot be one.
struct BatchEntry
{
    int line = 0;   // where the entry starts in the batch file, from 1
    EncodeJob job;
    // The row's own options, key and value ("text-below" alone has an empty
    // value), in the order given; they override the command line's.
    std::vector<std::pair<QString, QString>> settings;
    std::optional<EncodeOptions> options;  // the row's drawing options, once resolved
    QString error;  // set when the line is malformed; the job is not run
};

struct Batch
{
    std::vector<BatchEntry> entries;
    QString error;  // set when the file as a whole is not a batch
    int errorLine = 0;  // the line error is about, when it names one as FILE:LINE
};

// A batch file is read whole before any symbol is made; more than this is
// refused rather than read without end (64 MiB is over 10000 of the largest
// symbols).
constexpr qint64 maximumBatchBytes = qint64(64) * 1024 * 1024;

// Reads lines of type<TAB>content<TAB>output (blank lines and lines starting
// with '#' are skipped), or CSV whose header names the columns type, content
// and output in any order, separated by commas, semicolons or tabs. The
// format is told by the first line: a tab makes it the tab-separated form
// unless the line is a header. Lines end as any spreadsheet ends them; the
// text is UTF-8, with or without a byte-order mark, or UTF-16 after one. A line may end in a fourth field of options,
// key=value or key words separated by spaces, when every key is one of
// optionNames; a CSV header may name optionNames as further columns, whose
// non-empty cells are the row's options. Entries that would write one file (also through
// a symbolic link) or whose output name holds a NUL are refused.
Batch parseBatch(const QByteArray &bytes, const QStringList &optionNames = QStringList());

// Encodes every entry on a thread pool, reports each failure with its line on
// standard error and, for large batches, shows the progress there.
// sourceName names the batch file in the reports.
// An entry's resolved options are used, the defaults for one that has none.
int runBatch(const Batch &batch, const EncodeOptions &defaults, const QString &sourceName);

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_BATCH_H
