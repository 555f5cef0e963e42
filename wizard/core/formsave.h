// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "downloadconfig.h"
#include "wizardform.h"

#include <QChar>

#include <optional>

// Why Save refuses the window's choices; the window shows the message and puts the focus on `focus`.
struct SaveRefusal
{
    enum Reason {
        FileNameEmpty,
        QuoteInFileName,
        FileNameInvalid, // the file-name check found no such folder
        StringEmpty,
        QuoteInString,
        NotOneByte, // a character of a header or terminator string that is not one Latin-1 byte
        NoCharacter,
    };
    Reason reason;
    Control focus;
    QChar character = {}; // NotOneByte: the first such character

    friend bool operator==(const SaveRefusal &, const SaveRefusal &) = default;
};

// Save's checks in their order (file name, the file-name check, header, terminator); the first refusal, or
// nothing when the choices can be written. kovwiz.cfg knows no escaping, so a double quote in any text that
// goes between its quotes is refused too.
std::optional<SaveRefusal> checkBeforeSave(const WizardForm &form);

// A fixed length without a length or without a filler is no fixed length: clears its box, whose rule then
// returns the side to "VARIABLE", "NONE" and no alignment, as the window shows after saving.
void clearIncompleteFixedLength(WizardForm &form);

// The record that Save writes, from the controls as they stand.
DownloadConfig assembleRecord(const WizardForm &form);
