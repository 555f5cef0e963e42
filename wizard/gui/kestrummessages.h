// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "formsave.h"
#include "messagebox.h"

#include <QChar>
#include <QString>

// Every text the wizard shows in a message box, in one place.
namespace KestrumMessages {

inline const QString Title = QStringLiteral("DOWNLOAD WIZARD");
// What --help says the program does.
inline const QString Description = QStringLiteral("Sets up kovwiz.cfg: how Dravon writes the scanner's records into "
                                                  "the output file, and the port it downloads from.");
inline const QString LoadFailed = QStringLiteral("Missing or corrupted config file, importing default values");
inline const QString SaveQuestion = QStringLiteral("Save parameters to file ?");
inline const QString FileNameEmpty = QStringLiteral("File Name is empty !");
inline const QString InvalidFileName = QStringLiteral("Invalid path or file name");
inline const QString StringEmpty = QStringLiteral("String is empty !");
inline const QString NoCharacter = QStringLiteral("No character selected!");
inline const QString Saved = QStringLiteral("Parameters succesfully written to file");
inline const QString ResetQuestion = QStringLiteral("Reset all parameters ?");

// kovwiz.cfg puts every text between double quotes and knows no escaping.
inline const QString QuoteInFileName =
    QStringLiteral("The output file name cannot contain a double quote (\").\nNothing was saved.");
inline const QString QuoteInString =
    QStringLiteral("A header or terminator string cannot contain a double quote (\").\nNothing was saved.");

inline QString notOneByte(QChar character)
{
    return QStringLiteral("A header or terminator string can only hold characters of one byte (Latin-1); "
                          "\"%1\" is not one.\nNothing was saved.")
        .arg(character);
}

// Why Save refused the choices.
inline QString refusal(const SaveRefusal &refusal)
{
    switch (refusal.reason) {
    case SaveRefusal::FileNameEmpty:
        return FileNameEmpty;
    case SaveRefusal::QuoteInFileName:
        return QuoteInFileName;
    case SaveRefusal::FileNameInvalid:
        return InvalidFileName;
    case SaveRefusal::StringEmpty:
        return StringEmpty;
    case SaveRefusal::QuoteInString:
        return QuoteInString;
    case SaveRefusal::NotOneByte:
        return notOneByte(refusal.character);
    case SaveRefusal::NoCharacter:
        break;
    }
    return NoCharacter;
}

inline const QString WorkingCopyNotWritten =
    QStringLiteral("The parameters could NOT be written to kovwiz.cfg in the working folder, so the wizard and "
                   "Dravon started there would not use them.");

inline QString whereAndWhy(const QString &path, const QString &error)
{
    return QStringLiteral("%1: %2").arg(path, error);
}

} // namespace KestrumMessages
