// SPDX-License-Identifier: GPL-3.0-or-later

#include "configreaderharness.h"
#include "formatterharness.h"
#include "recordstreamharness.h"
#include "replyreaderharness.h"

#include <QDir>
#include <QFile>
#include <QTest>

using Harness = QByteArray (*)(QByteArrayView);
// Registers the function-pointer type with Qt's meta-type system, so a QTest data column can carry
// each harness from replay_data to replay.
Q_DECLARE_METATYPE(Harness)

// Every input the fuzzers kept, checked again by the fuzzers' own harnesses in the normal build.
class TestFuzzCorpora : public QObject
{
    Q_OBJECT
private Q_SLOTS:
    void replay_data();
    void replay();
};

void TestFuzzCorpora::replay_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<Harness>("harness");
    const struct
    {
        const char *name;
        const char *folder;
        Harness harness;
    } corpora[] = {{"config", CONFIG_CORPUS_DIR, checkConfigReader},
                   {"formatter", FORMATTER_CORPUS_DIR, checkRecordFormatter},
                   {"stream", STREAM_CORPUS_DIR, checkRecordStream},
                   {"reply", REPLY_CORPUS_DIR, checkReplyReader}};
    for (const auto &corpus : corpora) {
        const QDir folder(QString::fromUtf8(corpus.folder));
        // QDir::Files lists plain files only, so subfolders inside a corpus folder are never
        // replayed.
        const QStringList files = folder.entryList(QDir::Files, QDir::Name);
        // An empty row fails below: a corpus that went missing must not pass as replayed.
        if (files.isEmpty())
            QTest::addRow("%s corpus missing", corpus.name) << QString() << corpus.harness;
        for (const QString &file : files)
            QTest::addRow("%s/%s", corpus.name, qPrintable(file)) << folder.filePath(file) << corpus.harness;
    }
}

void TestFuzzCorpora::replay()
{
    QFETCH(QString, path);
    QFETCH(Harness, harness);
    // An empty path only comes from the "corpus missing" row, which must fail here.
    QVERIFY2(!path.isEmpty(), "the corpus folder is missing or empty");
    QFile file(path);
    QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(path));
    // Each file is read whole and handed to its harness; an empty result means success, and
    // anything else is the text shown as the failure message.
    const QByteArray failure = harness(file.readAll());
    QVERIFY2(failure.isEmpty(), failure.constData());
}

QTEST_GUILESS_MAIN(TestFuzzCorpora)
#include "tst_fuzzcorpora.moc"
