#include "bytelistedit.h"

#include "displaytext.h"

#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextCursor>
#include <QTextDocument>

#include <utility>

ByteListEdit::ByteListEdit(QWidget *parent) : QObject(parent), m_edit(new QPlainTextEdit(parent))
{
    m_edit->setObjectName(QStringLiteral("Text1"));
    m_edit->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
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

void ByteListEdit::prepareReplacement(const QByteArray &more)
{
    if (!m_staged)
        m_staged = newDocument();
    m_stagedBytes.append(more);
    QTextCursor end(m_staged);
    end.movePosition(QTextCursor::End);
    end.insertText(displayText(more));
}

void ByteListEdit::commitReplacement()
{
    if (!m_staged)
        m_staged = newDocument();
    QTextDocument *previous = std::exchange(m_shown, m_staged);
    m_staged = nullptr;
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
}
