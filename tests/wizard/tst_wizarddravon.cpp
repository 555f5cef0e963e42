// SPDX-License-Identifier: GPL-3.0-or-later

#include "configfile.h"
#include "dravonrun.h"
#include "form12.h"
#include "formcontrols.h"
#include "formsave.h"
#include "kestrummessages.h"
#include "previewline.h"

#include <QDir>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

// The wizard promises, Dravon delivers: the file the wizard saves reads back in Dravon's reader as the values the
// window shows, and the preview line is exactly the line Dravon then writes for the same scanned records.
class TestWizardDravon : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void dravonWritesThePreviewedLine_data();
    void dravonWritesThePreviewedLine();
};

void TestWizardDravon::dravonWritesThePreviewedLine_data()
{
    QTest::addColumn<FormSteps>("steps");
    QTest::addColumn<QString>("preview");
    using C = Control;
    const auto code = [](Control list, int c) { return select(list, c + 1); };
    QTest::addRow("record header and a right-aligned fixed barcode")
        << FormSteps{code(C::Combo2, 2),  select(C::Check3),    select(C::Combo14, 16), select(C::Option11),
                     code(C::Combo9, 32), code(C::Combo3, 233), code(C::Combo5, 45)}
        << QStringLiteral("<STX>8001234567890   \u00E93|010224-093015|");
    QTest::addRow("grouped quantity, fixed and left-aligned, control characters around it")
        << FormSteps{select(C::Check6),    select(C::Check4),  select(C::Combo13, 4),
                     code(C::Combo12, 48), code(C::Combo3, 9), code(C::Combo4, 13)}
        << QStringLiteral("8001234567890<TAB>0012<CR>");
}

void TestWizardDravon::dravonWritesThePreviewedLine()
{
    QFETCH(FormSteps, steps);
    QFETCH(QString, preview);

    QTemporaryDir work;
    const QString previous = QDir::currentPath();
    QDir::setCurrent(work.path());
    MessageBox::answerForTests();
    Form12 window({QStringLiteral("kovwiz.cfg")});
    window.openForm();
    for (const FormStep &step : steps)
        FormControls::apply(window, step);
    FormControls::click(window, "Command2");
    const QString shown = window.findChild<QLabel *>(QStringLiteral("Preview"))->text();
    const DownloadConfig promised = assembleRecord(FormControls::read(window));
    QDir::setCurrent(previous);
    QCOMPARE(MessageBox::shownForTests().last().text, KestrumMessages::Saved);
    QCOMPARE(shown, QStringLiteral("Sample line:  ") + preview);

    // Dravon's own search reads the wizard's file completely and finds the 26 values of the window.
    const LoadedConfig loaded = loadConfig({work.filePath(QStringLiteral("kovwiz.cfg"))});
    QCOMPARE(loaded.location, 0);
    for (int i = 0; i < DownloadConfig::FieldCount; ++i)
        QCOMPARE(loaded.config.field(i), promised.field(i));

    DravonRun run;
    run.config = loaded.config;
    QStringList records;
    if (loaded.config.UseQuantity == FlagCode::On) {
        for (const char *record : PreviewSample::QuantityRecords)
            records << QStringLiteral("--record") << QLatin1String(record);
    } else {
        records << QStringLiteral("--record") << QLatin1String(PreviewSample::Record);
    }
    QVERIFY(run.run(records));
    QCOMPARE(run.exitStatus, ExitStatus::Done);
    // One record line, then the end message "<EOT>"; each ends with CR LF.
    QByteArray output = run.outputBytes();
    QVERIFY2(output.endsWith("\r\n<EOT>\r\n"), output.constData());
    output.chop(int(sizeof("\r\n<EOT>\r\n")) - 1);
    QCOMPARE(previewLine(loaded.config), std::optional(output));
    QCOMPARE(visibleBytes(output), preview);
}

QTEST_MAIN(TestWizardDravon)
#include "tst_wizarddravon.moc"
