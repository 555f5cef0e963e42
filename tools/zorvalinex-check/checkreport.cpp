// SPDX-License-Identifier: GPL-3.0-or-later

#include "checkreport.h"

#include "checkmessages.h"

namespace {

// Every level name is padded to this width, and wrapped text and fixes are indented by the same
// width, so they line up under the first line.
constexpr int LevelWidth = 9; // "WARNING" and two blanks

QString levelText(Finding::Level level, bool colour)
{
    // Both arrays are indexed by the enum's underlying value, so their order must match Level's
    // order: Ok, Note, Warning, Problem.
    const QString *const names[] = {&CheckMessages::LevelOk, &CheckMessages::LevelNote, &CheckMessages::LevelWarning,
                                    &CheckMessages::LevelProblem};
    // ANSI terminal codes for green, cyan, yellow and bold red, in the same order as names.
    static const char *const colours[] = {"\x1b[32m", "\x1b[36m", "\x1b[33m", "\x1b[1;31m"};
    const auto index = static_cast<std::size_t>(level);
    const QString &name = *names[index];
    const QString padding(LevelWidth - name.size(), QLatin1Char(' '));
    if (!colour)
        return name + padding;
    // The padding goes after the reset code, so the escape bytes do not count toward the 9
    // columns.
    return QLatin1String(colours[index]) + name + QStringLiteral("\x1b[0m") + padding;
}

// Breaks text into lines of at most width characters at blanks; a word longer than that keeps its own line.
QStringList wrapped(const QString &text, int width)
{
    QStringList lines;
    QString line;
    for (const QString &word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // With width 10, "aa bb cc dd" gives "aa bb cc" (8 characters). Adding " dd" would make
        // 11, more than 10, so "dd" starts the next line.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines << line;
            line.clear();
        }
        line += (line.isEmpty() ? QString() : QStringLiteral(" ")) + word;
    }
    // Empty or blank-only text still yields one empty line, so formatReport's constFirst always
    // has a line to take.
    if (!line.isEmpty() || lines.isEmpty())
        lines << line;
    return lines;
}

} // namespace

QList<Finding> CheckReport::findings() const
{
    QList<Finding> all;
    for (const Section &section : sections)
        all += section.findings;
    return all;
}

Finding CheckReport::verdict() const
{
    // Takes the first finding of the first section titled ResultTitle that has any findings. A
    // default Finding has level Ok and empty text.
    for (const Section &section : sections)
        if (section.title == CheckMessages::ResultTitle && !section.findings.isEmpty())
            return section.findings.constFirst();
    return {};
}

QString formatReport(const CheckReport &report, int width, bool colour)
{
    // Keeps at least 20 columns for text. Width 25 gives 20, not 16.
    const int textWidth = std::max(20, width - LevelWidth);
    const QString indent(LevelWidth, QLatin1Char(' '));
    QString out;
    for (const CheckReport::Section &section : report.sections) {
        // A section without findings prints nothing, not even its title, so an empty schedule
        // section drops out of the report.
        if (section.findings.isEmpty())
            continue;
        // Puts a blank line between sections, but not before the first.
        if (!out.isEmpty())
            out += QLatin1Char('\n');
        out += section.title + QLatin1Char('\n');
        for (const Finding &finding : section.findings) {
            const QStringList lines = wrapped(finding.text, textWidth);
            out += levelText(finding.level, colour) + lines.constFirst() + QLatin1Char('\n');
            for (qsizetype i = 1; i < lines.size(); ++i)
                out += indent + lines.at(i) + QLatin1Char('\n');
            for (const QString &fix : finding.fix) {
                // Commands are copied into a shell as they stand.
                const QStringList fixLines =
                    fix.startsWith(QLatin1Char(' ')) ? QStringList{fix} : wrapped(fix, textWidth);
                for (const QString &line : fixLines)
                    out += indent + line + QLatin1Char('\n');
            }
        }
    }
    return out;
}
