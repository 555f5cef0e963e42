// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "bytelistedit.h"
#include "datafile.h"
#include "listactions.h"
#include "managerboxes.h"

#include <QDialog>

class ManagerSession;
class QBoxLayout;
class QPushButton;
class StopFlag;

// What the two receiving windows share: the list, Clear list, Append to DATA.TXT, Delete DATA.TXT and Quit, the
// flag StopReceive (cleared on opening, set on Quit and the close box) and the message boxes.
class ReceivingWindow : public QDialog, protected ManagerBoxes<MessageView>
{
    Q_OBJECT
protected:
    ReceivingWindow(ManagerSession &session, const char *objectName, const QString &caption, QWidget *parent);

    // The list, then the buttons in two rows; the label, when given, goes under the list.
    void layOut(QWidget *underList, const QList<QPushButton *> &upperRow, const QList<QPushButton *> &lowerRow);
    QPushButton *button(const char *objectName, const QString &caption);
    // The buttons both windows have, already wired; the windows name some of them differently.
    QPushButton *clearButton(ListActions::ClearRule rule);
    QPushButton *appendButton(const char *objectName);
    QPushButton *deleteButton();
    QPushButton *quitButton(const char *objectName);

    // Quit, the close box and Esc.
    void reject() override;

    void showBox(const QString &text, const QString &detail = {}) override;
    bool askBox(const QString &question) override;

    ManagerSession &m_session;
    StopFlag &m_stopReceive;
    ByteListEdit *m_list;
    DataFile m_file;
    ListActions m_actions;
};
