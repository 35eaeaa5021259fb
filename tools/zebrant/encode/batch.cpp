#include "encode/batch.h"

#include "cli/nativenames.h"
#include "commands/commands.h"
#include "output/standardoutput.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QRegularExpression>
#include <QtCore/QThread>
#include <QtCore/QThreadPool>

#include <algorithm>
#include <atomic>
#include <cstdio>

#include <unistd.h>

namespace ZebrantTool {

namespace {

constexpr size_t progressThreshold = 300;  // smaller batches finish before anyone looks
constexpr int progressIntervalMs = 200;

const QString tabLineForm = QStringLiteral("expected type<TAB>content<TAB>output");

// Only the last record can be unterminated, since an open quote takes in everything up to the end
// of the text.
struct CsvRecord
{
    int line = 0;
    QStringList fields;
    bool unterminated = false;
};

// The length of the line break at pos: CR LF, LF or a lone CR (what
// spreadsheets on the Mac still write), 0 when there is none.
int lineBreakAt(const QString &text, qsizetype pos)
{
    if (pos >= text.size())
        return 0;
    if (text.at(pos) == u'\n')
        return 1;
    if (text.at(pos) != u'\r')
        return 0;
    return pos + 1 < text.size() && text.at(pos + 1) == u'\n' ? 2 : 1;
}

// RFC 4180 records, with the separator a spreadsheet chose: quoted fields
// may hold separators, doubled quotes and line breaks, so a record can span
// several lines; it is known by its first.
class CsvReader
{
public:
    CsvReader(const QString &text, QChar separator) : m_text(text), m_separator(separator) { }

    bool atEnd() const { return m_pos >= m_text.size(); }
    int line() const { return m_line; }
    bool atComment() const { return !atEnd() && m_text.at(m_pos) == u'#'; }

    void skipLine()
    {
        while (!atEnd() && !lineBreakAt(m_text, m_pos))
            ++m_pos;
        m_pos += lineBreakAt(m_text, m_pos);
        ++m_line;
    }

    CsvRecord next()
    {
        CsvRecord record;
        record.line = m_line;
        QString field;
        bool inQuotes = false;
        bool atFieldStart = true;
        while (!atEnd()) {
            const QChar c = m_text.at(m_pos);
            const int lineBreak = lineBreakAt(m_text, m_pos);
            if (inQuotes) {
                if (c == u'"' && m_pos + 1 < m_text.size() && m_text.at(m_pos + 1) == u'"') {
                    field += u'"';
                    m_pos += 2;
                    continue;
                }
                if (c == u'"') {
                    inQuotes = false;
                    ++m_pos;
                    continue;
                }
                // A break inside a field is kept as it was written.
                field += m_text.mid(m_pos, std::max(1, lineBreak));
                m_pos += std::max(1, lineBreak);
                m_line += lineBreak ? 1 : 0;
                continue;
            }
            if (lineBreak) {
                m_pos += lineBreak;
                ++m_line;
                break;
            }
            ++m_pos;
            if (c == u'"' && atFieldStart) {
                inQuotes = true;
                atFieldStart = false;
            } else if (c == m_separator) {
                record.fields << field;
                field.clear();
                atFieldStart = true;
            } else {
                field += c;
                atFieldStart = false;
            }
        }
        record.unterminated = inQuotes;
        record.fields << field;
        return record;
    }

private:
    const QString &m_text;
    QChar m_separator;
    qsizetype m_pos = 0;
    int m_line = 1;
};

// Spreadsheets write an empty row as separators alone (",,,").
bool isBlank(const CsvRecord &record)
{
    return std::all_of(record.fields.cbegin(), record.fields.cend(),
                       [](const QString &field) { return field.trimmed().isEmpty(); });
}

QString knownOptions(const QStringList &optionNames)
{
    return QStringLiteral("the options a row may set: %1").arg(optionNames.join(QStringLiteral(", ")));
}

// A word of key=value whose key is a name, not a path or a text.
const QRegularExpression &optionLikeWord()
{
    // Anchored at the start, so a word such as ./a=b.png does not match. Compiled once, on first
    // use.
    static const QRegularExpression pattern(QStringLiteral("^([A-Za-z][A-Za-z0-9-]*)="));
    return pattern;
}

// A fourth field of which some word reads as an option that is none: the
// key of the first such word.
std::optional<QString> unknownOptionKey(const QString &field, const QStringList &optionNames)
{
    // With scale as the only option, "scale=3 colour=red" returns colour. Keys are compared in
    // lower case, so optionNames must be lower case, but the key is returned as typed for the
    // message.
    for (const QString &word : field.split(u' ', Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch match = optionLikeWord().match(word);
        if (match.hasMatch() && !optionNames.contains(match.captured(1).toLower()))
            return match.captured(1);
    }
    return std::nullopt;
}

// Type and output are trimmed, the content is not: its spaces belong to the symbol.
BatchEntry entry(int line, const QString &type, const QString &content, const QString &output)
{
    BatchEntry entry;
    entry.line = line;
    entry.job.type = type.trimmed();
    entry.job.text = content;
    entry.job.output = output.trimmed();
    if (holdsForeignBytes(content))
        entry.error = QStringLiteral("the content is not UTF-8 text");
    return entry;
}

// The job stays empty; the error alone keeps it from being run and from claiming an output file.
BatchEntry malformed(int line, const QString &error)
{
    BatchEntry entry;
    entry.line = line;
    entry.error = error;
    return entry;
}

// The header's cells as names: trimmed, in lower case, without the quotes
// a spreadsheet may put around them.
QStringList headerNames(const QStringList &fields)
{
    QStringList names;
    for (const QString &field : fields) {
        QString name = field.trimmed().toLower();
        if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
            name = name.mid(1, name.size() - 2).trimmed();
        names << name;
    }
    return names;
}

const QStringList &requiredColumns()
{
    static const QStringList names{QStringLiteral("type"), QStringLiteral("content"), QStringLiteral("output")};
    return names;
}

bool namesRequiredColumns(const QStringList &names)
{
    return std::all_of(requiredColumns().cbegin(), requiredColumns().cend(),
                       [&names](const QString &name) { return names.contains(name); });
}

Batch refusal(int line, const QString &error)
{
    Batch batch;
    batch.error = error;
    batch.errorLine = line;
    return batch;
}

// The first record that is neither blank nor a comment: the header.
std::optional<CsvRecord> headerRecord(CsvReader &reader)
{
    while (!reader.atEnd()) {
        if (reader.atComment()) {
            reader.skipLine();
            continue;
        }
        CsvRecord record = reader.next();
        if (!isBlank(record))
            return record;
    }
    return std::nullopt;
}

Batch parseCsv(const QString &text, QChar separator, const QStringList &optionNames)
{
    Batch batch;
    CsvReader reader(text, separator);
    const std::optional<CsvRecord> headerLine = headerRecord(reader);
    if (!headerLine)
        return batch;

    const QStringList &names = requiredColumns();
    const QStringList header = headerNames(headerLine->fields);
    const int line = headerLine->line;
    QList<qsizetype> columns(names.size(), -1);
    std::vector<std::pair<qsizetype, QString>> optionColumns;
    // A header that names the three columns is a batch; a column beside
    // them that is no option is a typo, which would otherwise be lost.
    const bool namesEveryColumn = namesRequiredColumns(header);
    std::vector<qsizetype> unnamedColumns;
    for (qsizetype i = 0; i < header.size(); ++i) {
        const QString &name = header.at(i);
        // Spreadsheets carry empty columns past the last one used.
        if (name.isEmpty() && namesEveryColumn) {
            unnamedColumns.push_back(i);
            continue;
        }
        const qsizetype earlier = header.indexOf(name);
        if (earlier < i && (names.contains(name) || optionNames.contains(name)))
            return refusal(line, QStringLiteral("the column '%1' is named twice (columns %2 and %3)")
                                         .arg(name).arg(earlier + 1).arg(i + 1));
        const qsizetype column = names.indexOf(name);
        if (column < 0 && optionNames.contains(name)) {
            optionColumns.emplace_back(i, name);
            continue;
        }
        if (column < 0 && namesEveryColumn)
            return refusal(line, QStringLiteral("unknown column '%1' (%2)")
                                         .arg(headerLine->fields.at(i).trimmed(), knownOptions(optionNames)));
        if (column < 0)
            return refusal(line, QStringLiteral("not a batch: %1, or a CSV header naming type, content and output")
                                         .arg(tabLineForm));
        columns[column] = i;
    }
    if (columns.contains(-1))
        return refusal(line, QStringLiteral("the CSV header must name type, content and output"));

    // No type starts with '#', so under a header that begins with the type
    // such a line is a comment; elsewhere it may be a content or a name.
    const bool commentsAfterHeader = columns.at(0) == 0;
    while (!reader.atEnd()) {
        if (commentsAfterHeader && reader.atComment()) {
            reader.skipLine();
            continue;
        }
        const CsvRecord record = reader.next();
        if (isBlank(record))
            continue;
        if (record.unterminated) {
            batch.entries.push_back(malformed(record.line, QStringLiteral("unterminated quoted field")));
        } else if (record.fields.size() != header.size()) {
            batch.entries.push_back(malformed(record.line, QStringLiteral("expected %1 fields, found %2")
                                                                   .arg(header.size()).arg(record.fields.size())));
        } else if (const auto unnamed = std::find_if(unnamedColumns.cbegin(), unnamedColumns.cend(),
                                                     [&record](qsizetype column) {
                                                         return !record.fields.at(column).trimmed().isEmpty();
                                                     });
                   unnamed != unnamedColumns.cend()) {
            batch.entries.push_back(malformed(record.line, QStringLiteral("column %1 holds '%2', but the header "
                                                                          "gives it no name")
                                                                   .arg(*unnamed + 1)
                                                                   .arg(record.fields.at(*unnamed).trimmed())));
        } else {
            BatchEntry row = entry(record.line, record.fields.at(columns.at(0)), record.fields.at(columns.at(1)),
                                   record.fields.at(columns.at(2)));
            for (const auto &[column, name] : optionColumns) {
                const QString value = record.fields.at(column).trimmed();
                if (!value.isEmpty())
                    row.settings.emplace_back(name, value);
            }
            batch.entries.push_back(row);
        }
    }
    return batch;
}

// The '#' counts only as the very first character; after a space it is part of the line.
bool isSkipped(const QString &line)
{
    return line.trimmed().isEmpty() || line.startsWith(u'#');
}

// Lines as any spreadsheet ends them: LF, CR LF or CR alone.
QStringList splitLines(const QString &text)
{
    QStringList lines;
    qsizetype start = 0;
    for (qsizetype pos = 0; pos < text.size();) {
        const int lineBreak = lineBreakAt(text, pos);
        if (!lineBreak) {
            ++pos;
            continue;
        }
        lines << text.mid(start, pos - start);
        pos += lineBreak;
        start = pos;
    }
    lines << text.mid(start);
    return lines;
}

// What separates the cells of a file whose first line is this one: nothing
// for the tab-separated form, else the character of a CSV header (a
// comma, a semicolon as spreadsheets of many languages write it, or a tab
// when the first line names the columns).
QChar separatorOf(const QString &firstLine)
{
    const auto namesColumns = [&firstLine](QChar separator) {
        return namesRequiredColumns(headerNames(firstLine.split(separator)));
    };
    if (firstLine.contains(u'\t'))
        return namesColumns(u'\t') ? QChar(u'\t') : QChar();
    if (!namesColumns(u',') && namesColumns(u';'))
        return u';';
    return u',';
}

// The first line holding a UTF-16 code unit that pairs with none.
std::optional<int> loneSurrogateLine(const QString &text)
{
    int line = 1;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c.isSurrogate())
            return line;
        if (const int lineBreak = lineBreakAt(text, i)) {
            ++line;
            i += lineBreak - 1;
        }
    }
    return std::nullopt;
}

// UTF-16 after its byte-order mark, as spreadsheets save "Unicode text".
QString fromUtf16(const QByteArray &bytes, bool bigEndian)
{
    QString text;
    text.reserve(bytes.size() / 2);
    for (qsizetype i = 2; i + 1 < bytes.size(); i += 2) {
        const uchar first = uchar(bytes.at(i));
        const uchar second = uchar(bytes.at(i + 1));
        text += QChar(char16_t(bigEndian ? first << 8 | second : second << 8 | first));
    }
    return text;
}

// The batch as text: UTF-8 with or without a byte-order mark (output names
// keep bytes that are not UTF-8; contents may not hold them), or UTF-16
// with one.
std::optional<QString> batchText(const QByteArray &bytes, Batch *batch)
{
    const bool littleEndian = bytes.startsWith("\xff\xfe");
    if (littleEndian || bytes.startsWith("\xfe\xff")) {
        const QString text = fromUtf16(bytes, !littleEndian);
        const std::optional<int> badLine = bytes.size() % 2 ? std::optional<int>(int(splitLines(text).size()))
                                                            : loneSurrogateLine(text);
        if (!badLine)
            return text;
        *batch = refusal(*badLine, QStringLiteral("the batch is UTF-16 (it starts with its byte-order mark), "
                                                  "but this line is not UTF-16 text"));
        return std::nullopt;
    }
    return fromNativeBytes(bytes.startsWith("\xef\xbb\xbf") ? bytes.mid(3) : bytes);
}

// The options of a fourth field, or nothing when one of its words is not
// an option: then the field is the output and the tabs before it content.
std::optional<std::vector<std::pair<QString, QString>>> optionWords(const QString &field,
                                                                    const QStringList &optionNames)
{
    const QStringList words = field.split(u' ', Qt::SkipEmptyParts);
    // An empty last field is not an options field, so the line is read as three fields with an
    // empty output.
    if (words.isEmpty())
        return std::nullopt;
    std::vector<std::pair<QString, QString>> settings;
    for (const QString &word : words) {
        // Splits at the first '=', so a value may hold more of them. The key is lowered, the value
        // keeps its case.
        const qsizetype equals = word.indexOf(u'=');
        const QString key = (equals < 0 ? word : word.left(equals)).toLower();
        if (!optionNames.contains(key))
            return std::nullopt;
        settings.emplace_back(key, equals < 0 ? QString() : word.mid(equals + 1));
    }
    return settings;
}

// The content lies between the first tab and the output's, so it may hold
// tabs itself; an optional fourth field of options follows the output.
Batch parseTabLines(const QStringList &lines, const QStringList &optionNames)
{
    Batch batch;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        const int number = int(i + 1);
        if (isSkipped(line))
            continue;
        const qsizetype first = line.indexOf(u'\t');
        const qsizetype last = line.lastIndexOf(u'\t');
        // True for no tab and for a single one: two are needed to set off three fields.
        if (first < 0 || first == last) {
            batch.entries.push_back(malformed(number, tabLineForm));
            continue;
        }
        // last is at least 1 here, so the search does not start at -1, which Qt takes as the end
        // of the string. With just two tabs this finds the first one again.
        const qsizetype beforeLast = line.lastIndexOf(u'\t', last - 1);
        if (beforeLast > first) {
            // Four fields or more: in qr<TAB>A<TAB>B<TAB>out.png<TAB>scale=4, with scale an
            // option, the content is A<TAB>B and the output out.png.
            if (const auto settings = optionWords(line.mid(last + 1), optionNames)) {
                BatchEntry row = entry(number, line.left(first), line.mid(first + 1, beforeLast - first - 1),
                                       line.mid(beforeLast + 1, last - beforeLast - 1));
                row.settings = *settings;
                batch.entries.push_back(row);
                continue;
            }
            // A mistyped option such as scle=4 would otherwise become the output name, and the
            // real output part of the content.
            if (const std::optional<QString> key = unknownOptionKey(line.mid(last + 1), optionNames)) {
                batch.entries.push_back(malformed(number, QStringLiteral("unknown option '%1' in the fourth field (%2)")
                                                                  .arg(*key, knownOptions(optionNames))));
                continue;
            }
        }
        // The last field is the output after all: qr<TAB>A<TAB>B<TAB>out.png has the content
        // A<TAB>B.
        batch.entries.push_back(entry(number, line.left(first), line.mid(first + 1, last - first - 1),
                                      line.mid(last + 1)));
    }
    return batch;
}

// The file an output name ends up writing: symbolic links in its folder,
// and the name itself when it is a link, resolved (the save follows links).
QString resolvedPath(const QString &output)
{
    // The canonical path is empty for a file that does not exist yet, the usual case for an
    // output. Then the folder is resolved and the name appended; if the folder is missing as well,
    // the path is only tidied as text.
    const QFileInfo info(output);
    const QString file = info.canonicalFilePath();
    if (!file.isEmpty())
        return file;
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    if (!folder.isEmpty())
        return folder + QLatin1Char('/') + info.fileName();
    return QDir::cleanPath(info.absoluteFilePath());
}

// Two entries writing one file would race, and one symbol would be lost.
void rejectSharedOutputs(std::vector<BatchEntry> &entries)
{
    // Maps a resolved path to the line that claimed it. The first entry keeps the file, and each
    // later one is refused with the line of the first.
    QHash<QString, int> firstWriter;
    for (BatchEntry &entry : entries) {
        // A malformed entry writes nothing and so claims no path. An empty output is left for
        // encodeSymbol to report.
        if (!entry.error.isEmpty() || entry.job.output.isEmpty())
            continue;
        // Tested before resolving, which would take the dash for a file of that name.
        if (entry.job.output == QLatin1String("-")) {
            entry.error = QStringLiteral("standard output cannot take the symbols of a batch");
            continue;
        }
        if (entry.job.output.contains(QChar(0))) {
            entry.error = QStringLiteral("the output name holds a NUL character");
            continue;
        }
        const QString path = resolvedPath(entry.job.output);
        const auto found = firstWriter.constFind(path);
        if (found != firstWriter.constEnd())
            entry.error = QStringLiteral("%1 is also written by line %2").arg(entry.job.output).arg(*found);
        else
            firstWriter.insert(path, entry.line);
    }
}

// A line rewritten in place on a terminal; elsewhere (a log file) one line
// per tenth of the batch.
class Progress
{
public:
    // Being shown needs a total above the threshold, which also keeps the division in show away
    // from zero.
    explicit Progress(size_t total)
        : m_total(total), m_shown(total > progressThreshold), m_terminal(isatty(fileno(stderr)) == 1)
    {
    }

    void show(size_t done)
    {
        if (!m_shown)
            return;
        // The carriage return goes back to the start of the line. The count never falls, so the
        // new text covers the old.
        if (m_terminal) {
            writeStandardError(QByteArrayLiteral("\rzebrant: encode: ") + QByteArray::number(quint64(done)) + " of "
                               + QByteArray::number(quint64(m_total)) + " symbols");
            return;
        }
        // With 250 of 1000 done the tenth is 2 and 20% is printed. Tenths passed between two calls
        // are skipped, and 100% is left to finish.
        const size_t tenth = done * 10 / m_total;
        if (tenth > m_lastTenth && tenth < 10) {
            m_lastTenth = tenth;
            writeStandardError(QByteArrayLiteral("zebrant: encode: ") + QByteArray::number(quint64(tenth * 10)) + "% ("
                               + QByteArray::number(quint64(done)) + " of " + QByteArray::number(quint64(m_total))
                               + " symbols)\n");
        }
    }

    // Prints the total as done, so it may be called only once the pool is idle. Its line break
    // also keeps the reports that follow off the rewritten line.
    void finish()
    {
        if (!m_shown)
            return;
        const QByteArray total = QByteArray::number(quint64(m_total));
        if (m_terminal)
            writeStandardError("\rzebrant: encode: " + total + " of " + total + " symbols\n");
        else
            writeStandardError("zebrant: encode: 100% (" + total + " of " + total + " symbols)\n");
    }

private:
    size_t m_total;
    bool m_shown;
    bool m_terminal;
    size_t m_lastTenth = 0;
};

} // namespace

Batch parseBatch(const QByteArray &bytes, const QStringList &optionNames)
{
    Batch batch;
    const std::optional<QString> text = batchText(bytes, &batch);
    if (!text)
        return batch;
    const QStringList lines = splitLines(*text);
    const auto first = std::find_if_not(lines.cbegin(), lines.cend(), isSkipped);
    if (first == lines.cend())
        return {};
    const QChar separator = separatorOf(*first);
    batch = separator.isNull() ? parseTabLines(lines, optionNames) : parseCsv(*text, separator, optionNames);
    rejectSharedOutputs(batch.entries);
    return batch;
}

// Reads neither batch.error nor the entries' settings: settings not yet resolved into options have
// no effect here.
int runBatch(const Batch &batch, const EncodeOptions &defaults, const QString &sourceName)
{
    const std::vector<BatchEntry> &entries = batch.entries;
    // Sized before the workers start, so the vector never moves and each slot can be written
    // without a lock.
    std::vector<EncodeOutcome> outcomes(entries.size());
    std::atomic<size_t> next{0};
    std::atomic<size_t> done{0};

    // A few long-lived workers pull entries in order; each writes only its own outcomes.
    QThreadPool pool;
    // At least one worker, at most one per entry or per core: with 8 cores, 3 entries get 3
    // workers and 1000 get 8. The inner max keeps the upper bound from falling below the lower
    // one.
    const int workers = int(std::clamp<size_t>(entries.size(), 1, size_t(std::max(1, QThread::idealThreadCount()))));
    pool.setMaxThreadCount(workers);
    for (int i = 0; i < workers; ++i) {
        // The lambda refers to locals of this function, which must not return before the pool is
        // done.
        pool.start([&] {
            // The atomic increment hands out each index once; an index past the end tells a worker
            // to stop.
            for (size_t index = next++; index < entries.size(); index = next++) {
                const BatchEntry &entry = entries[index];
                outcomes[index] = entry.error.isEmpty()
                        ? encodeSymbol(entry.job, entry.options.value_or(defaults))
                        : EncodeOutcome{UsageError, entry.error, QString(), QString()};
                // Serves the progress display only; the outcomes themselves are not read until the
                // pool is done.
                ++done;
            }
        });
    }
    Progress progress(entries.size());
    // Returns true as soon as the pool is idle, so the interval paces the display without delaying
    // the end.
    while (!pool.waitForDone(progressIntervalMs))
        progress.show(done);
    progress.finish();

    size_t failures = 0;
    // Reporting from one thread in file order keeps messages from mixing. Warnings and notes are
    // printed for successful entries too.
    for (size_t i = 0; i < entries.size(); ++i) {
        if (!outcomes[i].warning.isEmpty())
            warn(QStringLiteral("encode: %1:%2").arg(sourceName).arg(entries[i].line), outcomes[i].warning);
        if (!outcomes[i].note.isEmpty())
            warn(QStringLiteral("encode: %1:%2").arg(sourceName).arg(entries[i].line), outcomes[i].note);
        if (outcomes[i].status == Success)
            continue;
        ++failures;
        fail(outcomes[i].status, QStringLiteral("encode: %1:%2: %3")
                                         .arg(sourceName, QString::number(entries[i].line), outcomes[i].message));
    }
    if (!failures)
        return Success;
    // The batch ends in DataError whatever the single entries failed with, even if each was a
    // UsageError.
    fail(DataError, QStringLiteral("encode: %1 of %2 symbols failed").arg(failures).arg(entries.size()));
    return DataError;
}

} // namespace ZebrantTool
