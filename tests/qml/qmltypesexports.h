#ifndef ZEBRANT_TESTS_QMLTYPESEXPORTS_H
#define ZEBRANT_TESTS_QMLTYPESEXPORTS_H

// The names a module's type description file gives QML tools (qmllint, qmlls,
// Qt Creator): every "URI/Name version" entry of its exports lists, as
// URI/Name, sorted.

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

namespace ZebrantTest {

inline QStringList exportedQmlNames(const QString &qmltypesPath)
{
    QFile file(qmltypesPath);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("cannot read ") + qmltypesPath};
    const QString text = QString::fromUtf8(file.readAll());
    static const QRegularExpression exports(QStringLiteral("exports:\\s*\\[([^\\]]*)\\]"));
    static const QRegularExpression entry(QStringLiteral("\"([^\" ]+) [0-9.]+\""));
    QStringList names;
    for (auto list = exports.globalMatch(text); list.hasNext();) {
        const QString entries = list.next().captured(1);
        for (auto name = entry.globalMatch(entries); name.hasNext();)
            names << name.next().captured(1);
    }
    names.removeDuplicates();
    names.sort();
    return names;
}

} // namespace ZebrantTest

#endif // ZEBRANT_TESTS_QMLTYPESEXPORTS_H
