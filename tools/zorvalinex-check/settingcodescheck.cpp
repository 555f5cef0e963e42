// SPDX-License-Identifier: GPL-3.0-or-later

#include "settingcodescheck.h"

#include "chartcodes.h"
#include "settingcodes.h"
#include "setupchecks.h"

#include <QFileInfo>

namespace SetupChecks {

CheckReport::Section checkSettingCodes(const SystemView &view)
{
    const QStringList &files = view.settingCodeFiles;
    CheckReport::Section section{QStringLiteral("Setting codes"), {}};
    if (files.isEmpty())
        return section;
    const SettingCodes codes = SettingCodes::load(files);

    QStringList unset;
    for (const QString &key : settingCodeKeys()) {
        const QString name = QStringLiteral("\"%1\" (%2)").arg(settingCodeCaption(key), key);
        const std::optional<SettingCode> code = codes.code(key);
        if (!code) {
            unset << name;
            continue;
        }
        section.findings << Finding{Finding::Level::Ok,
                                    QStringLiteral("%1 is set: %2, from %3, line %4.")
                                        .arg(name, symbologyName(code->symbology), code->file)
                                        .arg(code->line),
                                    {}};
    }
    for (const SettingCodeProblem &problem : codes.problems()) {
        const QString where =
            problem.line > 0 ? QStringLiteral("%1, line %2").arg(problem.file).arg(problem.line) : problem.file;
        section.findings << Finding{
            Finding::Level::Warning, QStringLiteral("%1: %2. The charts pass it over.").arg(where, problem.reason), {}};
    }
    if (!unset.isEmpty()) {
        QStringList present;
        for (const QString &file : files) {
            if (QFileInfo::exists(file))
                present << file;
        }
        const QString read =
            present.isEmpty()
                ? QStringLiteral("There is no setting file: none of %1.").arg(files.join(QStringLiteral(", ")))
                : QStringLiteral("Read: %1.").arg(present.join(QStringLiteral(", ")));
        section.findings << Finding{
            Finding::Level::Warning,
            QStringLiteral("Not set: %1. The barcode charts show these as empty cells, so the scanner cannot be set "
                           "up that way from them. %2")
                .arg(unset.join(QStringLiteral(", ")), read),
            {QStringLiteral("Write each code from the scanner's manual as a line \"name = payload\" in %1; the "
                            "suite's guide (%2, section 10) and %3 show how.")
                 .arg(files.constFirst(), documentPath(view, QStringLiteral("guide.md")),
                      documentPath(view, QStringLiteral("examples/setting-codes.conf")))}};
    }
    return section;
}

} // namespace SetupChecks
