#include "dravonrun.h"
#include "mainwindow.h"

#include <QLabel>
#include <QTest>

// What happens before the first scanner query: the port, the existing file, the separators, Esc.
class TestDravonStartup : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void refusedStartEndsWithOneMessage_data();
    void refusedStartEndsWithOneMessage();
    void declinedOverwriteTouchesNothing();
    void escWhileWaitingEndsBeforeAnyTraffic();
    void windowAtStart();
};

void TestDravonStartup::refusedStartEndsWithOneMessage_data()
{
    QTest::addColumn<QByteArray>("comPort");
    QTest::addColumn<QByteArray>("baudRate");
    QTest::addColumn<QByteArray>("separator");
    QTest::addColumn<QString>("text");
    const QString unable = QStringLiteral("Unable to connect! Try again or verify Port number");
    QTest::addRow("no such port") << QByteArray("Com-7") << QByteArray("9600") << QByteArray("124") << unable;
    QTest::addRow("separator code above 255, although the port opened")
        << QByteArray("Com-1") << QByteArray("9600") << QByteArray("300") << unable;
    QTest::addRow("COM1 gives port number 0")
        << QByteArray("COM1") << QByteArray("9600") << QByteArray("124")
        << QStringLiteral("Unable to connect! The Com Port \"COM1\" in kovwiz.cfg names no port number.");
    QTest::addRow("BAUD rate the line cannot take")
        << QByteArray("Com-1") << QByteArray("12345") << QByteArray("124")
        << QStringLiteral("Unable to connect! The BAUD rate \"12345\" in kovwiz.cfg cannot be used.");
}

void TestDravonStartup::refusedStartEndsWithOneMessage()
{
    QFETCH(QByteArray, comPort);
    QFETCH(QByteArray, baudRate);
    QFETCH(QByteArray, separator);
    QFETCH(QString, text);
    DravonRun run;
    run.config.ComPort = comPort;
    run.config.BaudRate = baudRate;
    run.config.FieldSeparatorChar = separator;
    QVERIFY(run.run({QStringLiteral("--record"), QStringLiteral("A1")}));
    QCOMPARE(run.exitStatus, ExitStatus::CannotConnect);
    QVERIFY(!run.windowShown);
    QCOMPARE(run.messages.size(), 1);
    QCOMPARE(run.messages.first().title, QStringLiteral("Vantorel"));
    QCOMPARE(run.messageText(), text);
    QVERIFY(run.frames.isEmpty());
    QVERIFY(!run.outputExists());
}

void TestDravonStartup::declinedOverwriteTouchesNothing()
{
    DravonRun run;
    run.config.ExistingFileAction = "1";
    run.answers = {MessageBox::Answer::No};
    QFile old(run.workDir() + QStringLiteral("/OUTPUT.TXT"));
    QVERIFY(old.open(QIODevice::WriteOnly));
    old.write("OLD\r\n");
    old.close();
    QVERIFY(run.run({QStringLiteral("--record"), QStringLiteral("A1")}));
    QCOMPARE(run.exitStatus, ExitStatus::Declined);
    QCOMPARE(run.messages.size(), 1);
    QVERIFY(run.messages.first().question);
    QCOMPARE(run.messages.first().title, QStringLiteral("Vantorel"));
    QCOMPARE(run.messageText(), QStringLiteral("File exists! Overwrite ?"));
    QVERIFY(!run.windowShown);
    QCOMPARE(run.outputBytes(), QByteArray("OLD\r\n"));
    QVERIFY(run.frames.isEmpty());
}

void TestDravonStartup::escWhileWaitingEndsBeforeAnyTraffic()
{
    DravonRun run;
    bool pressed = false;
    run.watch = [&](MainWindow &window) {
        if (!pressed) {
            pressed = true;
            // Esc reaches the window whichever child has the focus.
            QTest::keyClick(window.findChild<QLabel *>(QStringLiteral("Label4")), Qt::Key_Escape);
        }
    };
    QVERIFY(run.run({QStringLiteral("--record"), QStringLiteral("A1")}, 5000));
    QCOMPARE(run.exitStatus, ExitStatus::Stopped);
    QVERIFY(run.frames.isEmpty());
}

void TestDravonStartup::windowAtStart()
{
    DravonRun run;
    QStringList visible;
    QString title, function;
    QSize size;
    run.watch = [&](MainWindow &window) {
        if (!title.isEmpty())
            return;
        title = window.windowTitle();
        size = window.size();
        function = DravonRun::functionText(window);
        for (const QLabel *step : window.findChildren<QLabel *>(QStringLiteral("Label6")))
            if (step->isVisible())
                visible << QStringLiteral("Label6");
        for (const char *name : {"Label1", "Label2"})
            if (window.findChild<QLabel *>(QLatin1String(name))->isVisible())
                visible << QLatin1String(name);
        QTest::keyClick(&window, Qt::Key_Escape);
    };
    QVERIFY(run.run({}, 5000));
    QCOMPARE(title, QStringLiteral("ZORVALINEX  SPP  VANTOREL 5.0"));
    QCOMPARE(size, QSize(367, 304));
    QCOMPARE(function, QStringLiteral("Waiting..."));
    // Neither status label yet, and one step text.
    QCOMPARE(visible, QStringList{QStringLiteral("Label6")});
}

QTEST_MAIN(TestDravonStartup)
#include "tst_dravonstartup.moc"
