// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "commandrunner.h"
#include "managerboxes.h"
#include "managercommands.h"
#include "managersession.h"

#include <QHash>
#include <QPointer>
#include <QWidget>

class PortComboBox;
class QLabel;
class QPushButton;

// The manager's main window `RIC`: it owns the port, connects and disconnects, sends the scanner commands and
// opens the receiving windows modal.
class ManagerWindow : public QWidget, private ManagerBoxes<ManagerView>
{
    Q_OBJECT
public:
    // timing: the protocol's limits and pauses; the program uses the defaults.
    explicit ManagerWindow(ScannerTiming timing = {}, QWidget *parent = nullptr);
    ~ManagerWindow() override;

    // Puts the window in the middle of its screen.
    void centreOnScreen();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    void buildWindow();
    QPushButton *addButton(QWidget *parent, const char *objectName);
    QPushButton *addCommandButton(QWidget *parent, const char *objectName);
    void connectPort();
    void quit();
    template <typename Window> void openReceivingWindow();

    // ManagerView
    void showConnected(bool connected) override;
    void setButtonEnabled(const char *objectName, bool enabled) override;
    void showBox(const QString &text, const QString &detail = {}) override;
    bool askBox(const QString &question) override;

    ManagerSession m_session;
    const QList<ManagerCommand> m_commands;
    CommandRunner m_runner;
    PortComboBox *m_ports = nullptr;
    QLabel *m_indicator = nullptr;
    QPushButton *m_connect = nullptr;
    QHash<QString, QPushButton *> m_buttons;
    // A button greyed while it waits for its reply loses the focus to the next one; it gets it back with the reply,
    // unless the operator moved the focus meanwhile.
    QPointer<QPushButton> m_focusWhileBusy;
    QPointer<QWidget> m_focusMovedTo;
};
