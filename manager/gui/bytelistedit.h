// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "managerview.h"

#include <QByteArray>
#include <QObject>

class QPlainTextEdit;
class QTextDocument;
class QWidget;

// A receiving window's list `Text1`: a multi-line text box the operator may also type into, holding the received
// bytes exactly. While nobody edits it, its text is the bytes as they came; once the operator edits it, the text
// box is what counts.
class ByteListEdit : public QObject, public ListView
{
    Q_OBJECT
public:
    explicit ByteListEdit(QWidget *parent);

    QPlainTextEdit *widget() const { return m_edit; }

    bool listIsEmpty() override;
    QByteArray listText() override;
    void clearList() override;
    void appendToList(const QByteArray &lines) override;
    void prepareReplacement(const QByteArray &more) override;
    void commitReplacement() override;
    void dropReplacement() override;

private:
    QTextDocument *newDocument();
    void takeOperatorsText();
    // Puts the staged bytes up to end into the staged document.
    void stageUpTo(qsizetype end);

    QPlainTextEdit *m_edit = nullptr;
    QTextDocument *m_shown = nullptr;
    QByteArray m_bytes;
    bool m_edited = false;
    bool m_writing = false;
    // A replacement being put together where nobody sees it yet.
    QTextDocument *m_staged = nullptr;
    QByteArray m_stagedBytes;
    qsizetype m_stagedInDocument = 0; // of m_stagedBytes, how many are in m_staged
};
