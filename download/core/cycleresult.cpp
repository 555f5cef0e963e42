// SPDX-License-Identifier: GPL-3.0-or-later

#include "cycleresult.h"

#include "configsource.h"

#include <QFileInfo>

ExitStatus exitStatusFor(CycleEnd end)
{
    switch (end) {
    case CycleEnd::Done:
    case CycleEnd::NoData:
        return ExitStatus::Done;
    case CycleEnd::FileBusy:
        return ExitStatus::FileBusy;
    case CycleEnd::RecordsKept:
        return ExitStatus::RecordsKept;
    case CycleEnd::LinkLost:
        return ExitStatus::LinkLost;
    case CycleEnd::Stopped:
        return ExitStatus::Stopped;
    }
    return ExitStatus::RecordsKept;
}

namespace {

// Settings and passed-over files: a damaged file that said "do not clear" must not go unnoticed behind the fallback.
QString settingsText(const RunContext &context)
{
    QString text = QStringLiteral("settings: ") + context.configuration;
    if (!context.passedOver.isEmpty())
        text += QStringLiteral("; passed over: ") + context.passedOver.join(QStringLiteral(", "));
    return text;
}

} // namespace

RunContext RunContext::describe(const LoadedConfig &loaded, const QStringList &locations, const QString &outputPath)
{
    const ConfigSource source = ConfigSource::describe(loaded, locations);
    RunContext context;
    context.configuration = source.configuration;
    context.passedOver = source.passedOver;
    context.outputPath = outputPath.isEmpty() ? QString() : QFileInfo(outputPath).absoluteFilePath();
    return context;
}

QString summaryLine(const CycleResult &result, const RunContext &context)
{
    // Quantity records join their code's line, so records and lines are counted apart.
    const QString written = QStringLiteral("%1 of %2 records received, %3 lines written to %4")
                                .arg(result.recordsReceived)
                                .arg(result.recordTotal)
                                .arg(result.linesWritten)
                                .arg(context.outputPath);
    const QString memory =
        result.memoryCleared ? QStringLiteral("scanner memory cleared") : QStringLiteral("scanner memory kept");
    const QString settings = settingsText(context);
    switch (result.end) {
    case CycleEnd::Done:
        return QStringLiteral("Dravon: done: %1 (transfer %2 s); %3; %4")
            .arg(written, QString::number(result.transferSeconds, 'f', 3), memory, settings);
    case CycleEnd::NoData:
        return QStringLiteral("Dravon: no data on the scanner; nothing written; %1").arg(settings);
    case CycleEnd::FileBusy:
        return QStringLiteral("Dravon: output file %1 is busy; %2; %3").arg(context.outputPath, memory, settings);
    case CycleEnd::RecordsKept:
        return QStringLiteral("Dravon: incomplete: %1; %2 (%3); %4")
            .arg(written, memory, result.keptReasons.join(QStringLiteral("; ")), settings);
    case CycleEnd::LinkLost:
        return QStringLiteral("Dravon: link to the scanner lost (%1): %2; %3; %4")
            .arg(result.linkError, written, memory, settings);
    case CycleEnd::Stopped:
        return QStringLiteral("Dravon: stopped by the operator: %1; %2; %3").arg(written, memory, settings);
    }
    return {};
}

QString startEndSummary(const QString &why, const RunContext &context)
{
    return QStringLiteral("Dravon: nothing downloaded: %1; %2").arg(why, settingsText(context));
}
