#ifndef ZEBRANT_TOOL_BATCH_H
#define ZEBRANT_TOOL_BATCH_H

#include "encode/encodejob.h"

#include <QtCore/QByteArray>

#include <QtCore/QString>

#include <vector>

namespace ZebrantTool {

// One symbol of a batch, or the reason its line cannot be one.
struct BatchEntry
{
    int line = 0;   // where the entry starts in the batch file, from 1
    EncodeJob job;
    QString error;  // set when the line is malformed; the job is not run
};

struct Batch
{
    std::vector<BatchEntry> entries;
    QString error;  // set when the file as a whole is not a batch
};

// A batch file is read whole before any symbol is made; more than this is
// refused rather than read without end (64 MiB is over 10000 of the largest
// symbols).
constexpr qint64 maximumBatchBytes = qint64(64) * 1024 * 1024;

// Reads UTF-8 lines of type<TAB>content<TAB>output (blank lines and lines starting
// with '#' are skipped), or CSV whose header names the columns type, content
// and output in any order. The format is told by the first line: a tab makes
// it the tab-separated form. Entries that would write one file (also through
// a symbolic link) or whose output name holds a NUL are refused.
Batch parseBatch(const QByteArray &bytes);

// Encodes every entry on a thread pool, reports each failure with its line on
// standard error and, for large batches, shows the progress there.
// sourceName names the batch file in the reports.
int runBatch(const Batch &batch, const EncodeOptions &options, const QString &sourceName);

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_BATCH_H
