// SPDX-License-Identifier: GPL-3.0-or-later

#include "bytelistedit.h"

#include "displaytext.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>

#include <utility>

ByteListEdit::ByteListEdit(QWidget *parent) : QObject(parent), m_edit(new QPlainTextEdit(parent))
{
    m_edit->setObjectName(QStringLiteral("Text1"));
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Breaking lines at word boundaries costs time with the square of a line's length when it has none, as in a
    // megabyte of scanner bytes without a line end: the window would freeze for minutes. Capture lines are short.
    m_edit->setWordWrapMode(QTextOption::WrapAnywhere);
    m_shown = newDocument();
    m_edit->setDocument(m_shown);
}

QTextDocument *ByteListEdit::newDocument()
{
    auto *document = new QTextDocument(this);
    document->setDocumentLayout(new QPlainTextDocumentLayout(document));
    // A capture list is no place for an undo history: it would keep every replaced download alive.
    document->setUndoRedoEnabled(false);
    document->setDefaultFont(m_edit->font());
    connect(document, &QTextDocument::contentsChange, this, [this, document](int, int removed, int added) {
        if (!m_writing && document == m_shown && (removed > 0 || added > 0))
            m_edited = true;
    });
    return document;
}

void ByteListEdit::takeOperatorsText()
{
    if (!m_edited)
        return;
    m_bytes = typedBytes(m_shown->toPlainText());
    m_edited = false;
}

bool ByteListEdit::listIsEmpty()
{
    return m_edited ? m_shown->isEmpty() : m_bytes.isEmpty();
}

QByteArray ByteListEdit::listText()
{
    takeOperatorsText();
    return m_bytes;
}

void ByteListEdit::clearList()
{
    m_bytes.clear();
    m_edited = false;
    m_writing = true;
    m_shown->clear();
    m_writing = false;
}

void ByteListEdit::appendToList(const QByteArray &lines)
{
    takeOperatorsText();
    m_bytes.append(lines);
    QScrollBar *bar = m_edit->verticalScrollBar();
    const bool followEnd = bar->value() == bar->maximum();
    m_writing = true;
    QTextCursor end(m_shown);
    end.movePosition(QTextCursor::End);
    end.insertText(displayText(lines));
    m_writing = false;
    // Keep the newest line in sight, unless the operator scrolled back to read.
    if (followEnd)
        bar->setValue(bar->maximum());
}

void ByteListEdit::stageUpTo(qsizetype end)
{
    if (!m_staged)
        m_staged = newDocument();
    if (end <= m_stagedInDocument)
        return;
    QTextCursor cursor(m_staged);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(displayText(QByteArrayView(m_stagedBytes).sliced(m_stagedInDocument, end - m_stagedInDocument)));
    m_stagedInDocument = end;
}

void ByteListEdit::prepareReplacement(const QByteArray &more)
{
    m_stagedBytes.append(more);
    // Whole lines only: a line that grows piece by piece would be laid out anew for every piece, which costs time
    // with the square of its length. Its bytes wait for its line end, or for the commit.
    stageUpTo(m_stagedBytes.lastIndexOf('\n') + 1);
}

void ByteListEdit::commitReplacement()
{
    stageUpTo(m_stagedBytes.size());
    QTextDocument *previous = std::exchange(m_shown, m_staged);
    m_staged = nullptr;
    m_stagedInDocument = 0;
    m_bytes = std::exchange(m_stagedBytes, QByteArray());
    m_edited = false;
    m_edit->setDocument(m_shown);
    previous->deleteLater();
}

void ByteListEdit::dropReplacement()
{
    delete m_staged;
    m_staged = nullptr;
    m_stagedBytes.clear();
    m_stagedInDocument = 0;
}
