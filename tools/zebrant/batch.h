#ifndef ZEBRANT_TOOL_BATCH_H
#define ZEBRANT_TOOL_BATCH_H

#include "encodejob.h"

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

// Reads lines of type<TAB>content<TAB>output (blank lines and lines starting
// with '#' are skipped), or CSV whose header names the columns type, content
// and output in any order. The format is told by the first line: a tab makes
// it the tab-separated form.
Batch parseBatch(const QString &text);

// Encodes every entry on a thread pool, reports each failure with its line on
// standard error and, for large batches, shows the progress there.
// sourceName names the batch file in the reports.
int runBatch(const Batch &batch, const EncodeOptions &options, const QString &sourceName);

} // namespace ZebrantTool

#endif // ZEBRANT_TOOL_BATCH_H
