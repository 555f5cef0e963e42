// SPDX-License-Identifier: GPL-3.0-or-later

#include "receivingwindow.h"

#include "look.h"
#include "managermessages.h"
#include "managersession.h"
#include "messagebox.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

// The members are built in their declaration order, so m_list and m_file exist before m_actions is
// handed them; m_stopReceive binds to the flag the session has just cleared.
ReceivingWindow::ReceivingWindow(ManagerSession &session, const char *objectName, const QString &caption,
                                 QWidget *parent)
    : QDialog(parent), m_session(session), m_stopReceive(session.clearStopReceive()), m_list(new ByteListEdit(this)),
      m_file(DataFile::inWorkingDirectory()), m_actions(*m_list, *this, m_file)
{
    setObjectName(QLatin1String(objectName));
    setWindowTitle(caption);
    // CustomizeWindowHint drops the default title-bar buttons, so only the title, system menu and
    // close box appear.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setModal(true);
    Look::paintFace(this);
}

QPushButton *ReceivingWindow::clearButton(ListActions::ClearRule rule)
{
    QPushButton *b = button("clear", ManagerMessages::ClearListButton);
    // The rule is captured by value, so every click applies the rule chosen when the button was
    // made.
    connect(b, &QPushButton::clicked, this, [this, rule] { m_actions.clearList(rule); });
    return b;
}

QPushButton *ReceivingWindow::appendButton(const char *objectName)
{
    QPushButton *b = button(objectName, ManagerMessages::AppendButton);
    connect(b, &QPushButton::clicked, this, [this] { m_actions.appendToFile(); });
    return b;
}

QPushButton *ReceivingWindow::deleteButton()
{
    QPushButton *b = button("Command2", ManagerMessages::DeleteButton);
    connect(b, &QPushButton::clicked, this, [this] { m_actions.deleteFile(); });
    return b;
}

QPushButton *ReceivingWindow::quitButton(const char *objectName)
{
    QPushButton *b = button(objectName, ManagerMessages::QuitButton);
    // QDialog turns close() into reject(), so Quit raises the stop flag just as the close box and
    // Esc do.
    connect(b, &QPushButton::clicked, this, &ReceivingWindow::close);
    return b;
}

void ReceivingWindow::layOut(QWidget *underList, const QList<QPushButton *> &upperRow,
                             const QList<QPushButton *> &lowerRow)
{
    auto *root = new QVBoxLayout(this);
    // The list gets a fixed size so the dialog's size hint no longer depends on how much it holds.
    m_list->widget()->setFixedSize(480, 300);
    root->addWidget(m_list->widget());
    if (underList)
        root->addWidget(underList);
    // The upper row comes first; each list becomes one horizontal row, and an empty list still
    // adds an empty row.
    for (const QList<QPushButton *> &buttons : {upperRow, lowerRow}) {
        auto *row = new QHBoxLayout;
        for (QPushButton *b : buttons)
            row->addWidget(b);
        root->addLayout(row);
    }
    // This must come after every widget is added: the dialog is frozen at the size hint of what it
    // holds now.
    setFixedSize(sizeHint());
}

QPushButton *ReceivingWindow::button(const char *objectName, const QString &caption)
{
    return Look::button(this, objectName, caption);
}

void ReceivingWindow::reject()
{
    // The flag is raised before the dialog hides, so a receive still running sees the stop.
    m_stopReceive.raise();
    QDialog::reject();
}

void ReceivingWindow::showBox(const QString &text, const QString &detail)
{
    MessageBox::information(this, ManagerMessages::Title, text, detail);
}

bool ReceivingWindow::askBox(const QString &question)
{
    // Any answer other than Yes counts as no.
    return MessageBox::question(this, ManagerMessages::QuestionTitle, question) == MessageBox::Answer::Yes;
}
