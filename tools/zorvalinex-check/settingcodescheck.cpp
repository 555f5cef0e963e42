// SPDX-License-Identifier: GPL-3.0-or-later

#include "settingcodescheck.h"

#include "chartcodes.h"
#include "checkmessages.h"
#include "checksettingcodesmessages.h"
#include "settingcodes.h"
#include "setupchecks.h"

#include <QFileInfo>

namespace SetupChecks {

namespace M = CheckMessages;

// Builds the section in a fixed order: an Ok finding for each key that has a code, then a Warning
// for each passed-over line, then at most one Note that lists every key still unset.
CheckReport::Section checkSettingCodes(const SystemView &view)
{
    const QStringList &files = view.settingCodeFiles;
    CheckReport::Section section{M::SettingCodesTitle, {}};
    // With no setting files configured, the section keeps its title and has no findings.
    if (files.isEmpty())
        return section;
    const SettingCodes codes = SettingCodes::load(files);

    QStringList unset;
    // Walking settingCodeKeys() keeps the findings in key order; a key without a code is only
    // collected here and reported later in the single Note.
    for (const QString &key : settingCodeKeys()) {
        const QString name = M::settingCodeName(settingCodeCaption(key), key);
        const std::optional<SettingCode> code = codes.code(key);
        if (!code) {
            unset << name;
            continue;
        }
        section.findings << Finding{
            Finding::Level::Ok, M::settingCodeSet(name, symbologyName(code->symbology), code->file, code->line), {}};
    }
    // Passed-over lines follow the set codes and carry the file and line number where the loader
    // gave up on them.
    for (const SettingCodeProblem &problem : codes.problems()) {
        section.findings << Finding{Finding::Level::Warning,
                                    M::settingCodePassedOver(M::fileLine(problem.file, problem.line), problem.reason),
                                    {}};
    }
    if (!unset.isEmpty()) {
        QStringList present;
        // Only files that exist are named as read; when none of them exists, the Note instead
        // names every file that was looked for.
        for (const QString &file : files) {
            if (QFileInfo::exists(file))
                present << file;
        }
        // files is known to be non-empty here because of the early return, so constFirst(), the
        // most important file, is the one the fix proposes to write.
        const QString read = present.isEmpty() ? M::noSettingFile(files) : M::settingFilesRead(present);
        // Only the charts need them, and no download: a note, not a warning on every run.
        section.findings << Finding{
            Finding::Level::Note,
            M::settingCodesUnset(unset, read),
            {M::writeSettingCodes(files.constFirst(), documentPath(view, QStringLiteral("guide.md")),
                                  documentPath(view, QStringLiteral("examples/setting-codes.conf")))}};
    }
    return section;
}

} // namespace SetupChecks
