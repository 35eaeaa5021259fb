/*
 * Runs the mecard command of the tool at ZEBRANT_TOOL_PATH as a separate process and checks its
 * exit code, standard output and standard error. Each _data slot supplies argument lists with the
 * expected results, runTool() turns one list into a ToolRun, and the slot of the same name
 * compares it. JSON passes through canonicalJson() on both sides, so spacing and key order do not
 * matter. Success must leave standard error empty, and a refusal must leave standard output empty.
 */
#include <QtCore/QJsonDocument>
#include <QtCore/QProcess>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

namespace {

struct ToolRun
{
    // Stays -1 when the tool cannot start or crashes, a value no test expects, so such a run
    // always fails its comparison.
    int exitCode = -1;
    QByteArray standardOutput;
    QByteArray standardError;
};

ToolRun runTool(const QStringList &arguments)
{
    // Without a runtime folder Qt warns on standard error, which belongs to the tool's messages here.
    const QTemporaryDir runtimeDir;
    // Starts from a copy of the whole environment, since setProcessEnvironment() replaces it
    // rather than adding to it. runtimeDir lives until the function returns, so the folder
    // outlasts the process.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir.path());
    QProcess process;
    process.setProcessEnvironment(environment);
    process.start(QStringLiteral(ZEBRANT_TOOL_PATH), arguments);
    ToolRun run;
    if (!process.waitForFinished(-1) || process.exitStatus() != QProcess::NormalExit)
        return run;
    run.exitCode = process.exitCode();
    run.standardOutput = process.readAllStandardOutput();
    run.standardError = process.readAllStandardError();
    return run;
}

// Compact form with sorted keys, so two equal objects print the same.
QByteArray canonicalJson(const QByteArray &json)
{
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(json, &error);
    // The error text carries the faulty output into the failure message, and it can never equal
    // the compact form of a valid document.
    if (error.error != QJsonParseError::NoError)
        return "invalid JSON: " + error.errorString().toUtf8() + " in " + json;
    return document.toJson(QJsonDocument::Compact);
}

} // namespace

class tst_MecardCommand : public QObject
{
    Q_OBJECT

private slots:
    void printsJson_data();
    void printsJson();
    void rejects_data();
    void rejects();
    void help_data();
    void help();
};

void tst_MecardCommand::printsJson_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<QByteArray>("json");

    QTest::newRow("name and phone")
        << QStringList{"mecard", "MECARD:N:Doe,John;TEL:5551234;;"}
        << QByteArray(R"({"header":"MECARD","fields":{"N":"Doe,John","TEL":"5551234"}})");
    // Key order is lost in the comparison but array order is not: TEL:2 comes before TEL:1 in the
    // text, so ["2","1"] must come out unsorted.
    QTest::newRow("repeated key gives an array in text order")
        << QStringList{"mecard", "MECARD:TEL:2;N:Doe;TEL:1;;"}
        << QByteArray(R"({"header":"MECARD","fields":{"N":"Doe","TEL":["2","1"]}})");
    QTest::newRow("a key named header does not hide the header")
        << QStringList{"mecard", "MECARD:header:x;;"}
        << QByteArray(R"({"header":"MECARD","fields":{"header":"x"}})");
    // The quotes are dropped and protect the comma and space, \: becomes a plain colon, and URL
    // stays present although it has no value.
    QTest::newRow("escapes, quotes and an empty value")
        << QStringList{"mecard", R"(MECARD:N:"Doe, John";NOTE:a\:b;URL:;;)"}
        << QByteArray(R"({"header":"MECARD","fields":{"N":"Doe, John","NOTE":"a:b","URL":""}})");
    QTest::newRow("non-ASCII text")
        << QStringList{"mecard", QString::fromUtf8("MECARD:N:Müller 😀;;")}
        << QByteArray(R"({"header":"MECARD","fields":{"N":"Müller 😀"}})");
    QTest::newRow("last field without ; keeps its value")
        << QStringList{"mecard", "MECARD:N:Doe;TEL:5551234"}
        << QByteArray(R"({"header":"MECARD","fields":{"N":"Doe","TEL":"5551234"}})");
    // After -- a leading dash no longer marks an option. The row also shows that a header other
    // than MECARD is accepted and printed as given.
    QTest::newRow("text starting with - after --")
        << QStringList{"mecard", "--", "-x-:K:v;;"}
        << QByteArray(R"({"header":"-x-","fields":{"K":"v"}})");
}

void tst_MecardCommand::printsJson()
{
    QFETCH(QStringList, arguments);
    QFETCH(QByteArray, json);

    const ToolRun run = runTool(arguments);
    // Compared first, so that a failing run shows the tool's own message and not just a different
    // exit code.
    QCOMPARE(run.standardError, QByteArray());
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(canonicalJson(run.standardOutput), canonicalJson(json));
}

void tst_MecardCommand::rejects_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("message");

    // Status 1 means that one TEXT was given but could not be parsed; status 2 means that the
    // command line itself was wrong.
    QTest::newRow("text without colon") << QStringList{"mecard", "hello"} << 1 << "not a MECARD text";
    QTest::newRow("header only") << QStringList{"mecard", "MECARD:"} << 1 << "not a MECARD text";
    QTest::newRow("no field") << QStringList{"mecard", "MECARD:;"} << 1 << "not a MECARD text";
    QTest::newRow("empty text") << QStringList{"mecard", ""} << 1 << "not a MECARD text";
    QTest::newRow("no text") << QStringList{"mecard"} << 2 << "expected exactly one TEXT";
    // Both texts would be valid alone, so only their number can be the cause.
    QTest::newRow("two texts") << QStringList{"mecard", "A:B:c;;", "D:E:f;;"} << 2 << "expected exactly one TEXT";
    QTest::newRow("unknown option") << QStringList{"mecard", "--json", "A:B:c;;"} << 2 << "unknown option '--json'";
}

void tst_MecardCommand::rejects()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QString, message);

    const ToolRun run = runTool(arguments);
    QCOMPARE(run.exitCode, exitCode);
    QCOMPARE(run.standardOutput, QByteArray());
    const QString error = QString::fromUtf8(run.standardError);
    QVERIFY2(error.startsWith("zebrant: mecard: "), qPrintable(error));
    QVERIFY2(error.contains(message), qPrintable(error));
    // Exactly one newline keeps the refusal to a single line. A stray Qt warning would fail this
    // too, which is why runTool() sets a runtime folder.
    QCOMPARE(error.count(u'\n'), 1);
}

void tst_MecardCommand::help_data()
{
    QTest::addColumn<QStringList>("arguments");

    QTest::newRow("--help") << QStringList{"mecard", "--help"};
    QTest::newRow("-h") << QStringList{"mecard", "-h"};
    // Help wins over a valid text: the usage is printed in place of the JSON.
    QTest::newRow("--help beside a text") << QStringList{"mecard", "MECARD:N:Doe;;", "--help"};
}

void tst_MecardCommand::help()
{
    QFETCH(QStringList, arguments);

    const ToolRun run = runTool(arguments);
    QCOMPARE(run.exitCode, 0);
    QCOMPARE(run.standardError, QByteArray());
    QVERIFY2(run.standardOutput.startsWith("usage: zebrant mecard"), run.standardOutput.constData());
}

// Creates no application object. The blocking waitForFinished() in runTool() needs no event loop.
QTEST_APPLESS_MAIN(tst_MecardCommand)
#include "tst_mecardcommand.moc"
