// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QString>
#include <QStringList>

// Where Dravon's settings came from, why a kovwiz.cfg was passed over and why its separators are refused: Dravon's
// summary and notice and the set-up check show the same words. The config and records libraries find the facts and
// take their words from here.
namespace ConfigMessages {

// The settings' source when no kovwiz.cfg could be used.
inline const QString BuiltInFallback = QStringLiteral("built-in fallback values");

// Why a kovwiz.cfg that is there was passed over.
inline const QString Incomplete = QStringLiteral("incomplete");
inline const QString NotAFile = QStringLiteral("not a regular file");
inline const QString NotUsed = QStringLiteral("not used");

// detail: the system's error text.
inline QString unreadable(const QString &detail)
{
    return QStringLiteral("unreadable: ") + detail;
}

// path: made absolute; reason: one of the above.
inline QString passedOver(const QString &path, const QString &reason)
{
    return QStringLiteral("%1 (%2)").arg(path, reason);
}

// A separator field whose code lies outside 0..255, named as kovwiz.cfg names it, with its text as written there.
inline QString separatorField(const QString &name, const QString &text)
{
    return QStringLiteral("%1 \"%2\"").arg(name, text);
}

// fields: separatorField's words, in the file's order.
inline QString separatorsOutOfRange(const QStringList &fields)
{
    return QStringLiteral("a separator code in kovwiz.cfg lies outside 0..255: ") + fields.join(QStringLiteral(", "));
}

} // namespace ConfigMessages
