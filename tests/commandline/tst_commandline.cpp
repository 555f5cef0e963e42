// SPDX-License-Identifier: GPL-3.0-or-later

#include "commandline.h"

#include <QProcess>
#include <QTest>

// Registers CommandLineRequest with Qt's meta-type system so a QTest data column can hold it.
Q_DECLARE_METATYPE(CommandLineRequest)

class TestCommandLine : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void request_data();
    void request();
    void programAnswers_data();
    void programAnswers();
};

void TestCommandLine::request_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<CommandLineRequest>("expected");

    // row puts a program name in front of the arguments, so commandLineRequest always gets a full
    // command line whose first element is the program.
    const auto row = [](const char *name, QStringList arguments, CommandLineRequest expected) {
        arguments.prepend(QStringLiteral("Dravon"));
        QTest::addRow("%s", name) << arguments << expected;
    };
    using R = CommandLineRequest;
    row("nothing given starts", {}, R::Start);
    // Unknown options, extra arguments and Qt's own options all give Start rather than an error,
    // so the program still opens.
    row("unknown option starts instead of failing", {QStringLiteral("--frobnicate")}, R::Start);
    row("unknown option with a value starts", {QStringLiteral("--port=3")}, R::Start);
    row("extra argument starts", {QStringLiteral("kovwiz.cfg")}, R::Start);
    row("Qt's -reverse is not read as -v", {QStringLiteral("-reverse")}, R::Start);
    row("Qt's -stylesheet is not read as -h", {QStringLiteral("-stylesheet"), QStringLiteral("a.qss")}, R::Start);
    row("Qt's -platform with its value starts", {QStringLiteral("-platform"), QStringLiteral("offscreen")}, R::Start);
    // A "--" ends option parsing, so "--version" after it is an ordinary argument and Start
    // follows.
    row("after -- nothing is an option", {QStringLiteral("--"), QStringLiteral("--version")}, R::Start);
    row("--version", {QStringLiteral("--version")}, R::Version);
    row("-v", {QStringLiteral("-v")}, R::Version);
    // A version or help request is honoured wherever it appears, even after arguments that alone
    // would just start the program.
    row("version after an unknown option", {QStringLiteral("--frobnicate"), QStringLiteral("--version")}, R::Version);
    row("version after an extra argument", {QStringLiteral("x"), QStringLiteral("--version")}, R::Version);
    row("--help", {QStringLiteral("--help")}, R::Help);
    row("-h", {QStringLiteral("-h")}, R::Help);
    row("-?", {QStringLiteral("-?")}, R::Help);
}

void TestCommandLine::request()
{
    QFETCH(QStringList, arguments);
    QFETCH(CommandLineRequest, expected);
    QCOMPARE(commandLineRequest(arguments), expected);
}

void TestCommandLine::programAnswers_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<bool>("help");
    QTest::addColumn<QString>("says"); // what the help must say the program does

    struct Program
    {
        QString path;
        QString name;
        QString says;
    };
    // Each program is run through a path macro and checked three times: version, help, and version
    // after an unknown option.
    const QList<Program> programs = {
        {QStringLiteral(DRAVON_PATH), QStringLiteral("Dravon"), QStringLiteral("into the output file")},
        {QStringLiteral(KESTRUM_PATH), QStringLiteral("Kestrum"), QStringLiteral("Sets up kovwiz.cfg")},
        // The memory goes into a list, not straight into DATA.TXT.
        {QStringLiteral(TK4MX_PATH), QStringLiteral("TK4-MX"),
         QStringLiteral("memory is downloaded into a list, which can be appended to DATA.TXT")}};
    for (const auto &[program, name, says] : programs) {
        const QByteArray tag = name.toLatin1();
        QTest::addRow("%s --version", tag.constData())
            << program << name << QStringList{QStringLiteral("--version")} << false << QString();
        QTest::addRow("%s --help", tag.constData())
            << program << name << QStringList{QStringLiteral("--help")} << true << says;
        QTest::addRow("%s --version after an unknown option", tag.constData())
            << program << name << QStringList{QStringLiteral("--frobnicate"), QStringLiteral("--version")} << false
            << QString();
    }
}

// Each program answers before any window system is reached: with a platform that does not exist, making the
// application object would abort the program.
void TestCommandLine::programAnswers()
{
    QFETCH(QString, program);
    QFETCH(QString, name);
    QFETCH(QStringList, arguments);
    QFETCH(bool, help);
    QFETCH(QString, says);

    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("no-such-platform"));
    process.setProcessEnvironment(environment);
    process.start(program, arguments);
    // Waits up to 60 seconds for the program to end; on a timeout the failure message is the
    // process's error string.
    QVERIFY2(process.waitForFinished(60000), qPrintable(process.errorString()));
    const QString output = QString::fromLocal8Bit(process.readAllStandardOutput());
    // Standard error is shown only when the program crashed or ended with a non-zero exit code.
    QVERIFY2(process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0,
             qPrintable(QString::fromLocal8Bit(process.readAllStandardError())));
    if (help) {
        // Help must begin with the usage line, name both options with their descriptions and
        // contain the program's own sentence from says.
        QVERIFY2(output.startsWith(QStringLiteral("Usage: ")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("--version")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("--help")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("Shows this help and ends.")), qPrintable(output));
        QVERIFY2(output.contains(QStringLiteral("Shows the version and ends.")), qPrintable(output));
        QVERIFY2(output.contains(says), qPrintable(output));
    } else {
        // Version output must be exactly the program name, a space, the expected version and a
        // newline, with nothing else on standard output.
        QCOMPARE(output, QStringLiteral("%1 %2\n").arg(name, QStringLiteral(EXPECTED_VERSION)));
    }
}

// QTEST_GUILESS_MAIN uses a QCoreApplication, since these tests need no window system.
QTEST_GUILESS_MAIN(TestCommandLine)
#include "tst_commandline.moc"
