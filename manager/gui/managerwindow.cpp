// SPDX-License-Identifier: GPL-3.0-or-later

#include "managerwindow.h"

#include "aboutwindow.h"
#include "chartwindow.h"
#include "livedatawindow.h"
#include "logo.h"
#include "look.h"
#include "managercommands.h"
#include "managermessages.h"
#include "memorywindow.h"
#include "messagebox.h"
#include "portcombobox.h"
#include "windowplacement.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The connection state as the operator sees it: the indicator's colour, and whether a port may be picked.
struct ConnectionLook
{
    QColor indicator;
    bool portChoiceEnabled;
};

ConnectionLook connectionLook(bool connected)
{
    // Green with the port box and Connect greyed while connected; red with both usable otherwise.
    return connected ? ConnectionLook{QColor(0, 192, 0), false} : ConnectionLook{QColor(255, 0, 0), true};
}

// The buttons that open a receiving window rather than send a command.
const char *const WindowButtons[] = {"Command19", "Command17"};

// The command columns of "Commands list", top to bottom.
const char *const CommandColumns[3][6] = {
    {"Command4", "Command9", "Command24", "Command5", "Command7", "Command19"},
    {"Command15", "Command32", "Command18", "Command20", "Command22", "Command23"},
    {"Command13", "Command14", "Command8", "Command17", "Command16", "Command6"},
};

} // namespace

// Members are made in their declared order, so m_runner gets an already made session and command
// list; the session reports to this window as its view.
ManagerWindow::ManagerWindow(ScannerTiming timing, QWidget *parent)
    : QWidget(parent), m_session(*this, timing, this), m_commands(managerCommands(timing)), m_runner(m_session, *this)
{
    setObjectName(QStringLiteral("RIC"));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setWindowTitle(ManagerMessages::MainCaption);
    setWindowIcon(suiteIcon());
    Look::paintFace(this);
    buildWindow();
    // The size is fixed only after buildWindow, when the layout knows every widget.
    setFixedSize(sizeHint());
    // Needs m_indicator, m_ports and m_connect, so it must come after buildWindow.
    showConnected(false);
}

ManagerWindow::~ManagerWindow()
{
    // Also run by quit and closeEvent, so the session may be ended more than once.
    m_session.endSession();
}

void ManagerWindow::buildWindow()
{
    auto *root = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *picture = new QLabel(this);
    picture->setObjectName(QStringLiteral("Picture1"));
    picture->setPixmap(suiteLogo(QSize(240, 64)));
    top->addWidget(picture);
    top->addStretch();
    // Every button goes through addButton into m_buttons; the connections at the end look up
    // Command2, Command19 and Command17 there by name.
    QPushButton *barcodes = addButton(this, "Command34");
    top->addWidget(barcodes, 0, Qt::AlignBottom);
    root->addLayout(top);

    auto *body = new QHBoxLayout;
    auto *connection = new QGroupBox(this);
    connection->setObjectName(QStringLiteral("Frame1"));
    auto *connectionLayout = new QVBoxLayout(connection);
    auto *portLabel = new QLabel(ManagerMessages::PortLabel, connection);
    portLabel->setObjectName(QStringLiteral("Label23"));
    connectionLayout->addWidget(portLabel);
    m_ports = new PortComboBox(connection);
    portLabel->setBuddy(m_ports);
    connectionLayout->addWidget(m_ports);
    m_indicator = new QLabel(connection);
    m_indicator->setObjectName(QStringLiteral("Label1"));
    m_indicator->setAutoFillBackground(true);
    m_indicator->setFixedHeight(14);
    m_indicator->setFrameShape(QFrame::Panel);
    m_indicator->setFrameShadow(QFrame::Sunken);
    connectionLayout->addWidget(m_indicator);
    auto *pairs = new QGridLayout;
    m_connect = addButton(connection, "Command1");
    pairs->addWidget(m_connect, 0, 0);
    pairs->addWidget(addButton(connection, "Command2"), 0, 1);
    pairs->addWidget(addCommandButton(connection, "Command26"), 1, 0);
    pairs->addWidget(addCommandButton(connection, "Command25"), 1, 1);
    QPushButton *quitButton = addButton(connection, "Command3");
    pairs->addWidget(quitButton, 2, 0);
    QPushButton *about = addButton(connection, "Command33");
    pairs->addWidget(about, 2, 1);
    connectionLayout->addLayout(pairs);
    connectionLayout->addStretch();
    body->addWidget(connection);

    auto *commands = new QGroupBox(ManagerMessages::CommandsFrame, this);
    commands->setObjectName(QStringLiteral("Commandi"));
    auto *grid = new QGridLayout(commands);
    // Columns outside, rows inside: the buttons are made down each column, which makes the Tab
    // order run top to bottom, then to the next column.
    for (int column = 0; column < 3; ++column) {
        for (int row = 0; row < 6; ++row) {
            const char *name = CommandColumns[column][row];
            QPushButton *b = nullptr;
            // Command19 and Command17 stand in the grid but open windows, so they get a plain
            // button; every other name gets a command button.
            for (const char *opener : WindowButtons) {
                if (qstrcmp(opener, name) == 0)
                    b = addButton(commands, name);
            }
            grid->addWidget(b ? b : addCommandButton(commands, name), row, column);
        }
    }
    body->addWidget(commands);
    root->addLayout(body);

    connect(m_connect, &QPushButton::clicked, this, &ManagerWindow::connectPort);
    connect(m_buttons.value(QStringLiteral("Command2")), &QPushButton::clicked, this,
            [this] { m_session.disconnectPort(); });
    connect(quitButton, &QPushButton::clicked, this, &ManagerWindow::quit);
    connect(barcodes, &QPushButton::clicked, this, [this] { showChartWindow(Chart::ManagerCommands, this); });
    connect(about, &QPushButton::clicked, this, [this] { showAboutWindow(this); });
    connect(m_buttons.value(QStringLiteral("Command19")), &QPushButton::clicked, this,
            &ManagerWindow::openReceivingWindow<LiveDataWindow>);
    connect(m_buttons.value(QStringLiteral("Command17")), &QPushButton::clicked, this,
            &ManagerWindow::openReceivingWindow<MemoryWindow>);
}

QPushButton *ManagerWindow::addButton(QWidget *parent, const char *objectName)
{
    QPushButton *b = Look::button(parent, objectName, ManagerMessages::mainButton(QLatin1String(objectName)));
    m_buttons.insert(QLatin1String(objectName), b);
    return b;
}

QPushButton *ManagerWindow::addCommandButton(QWidget *parent, const char *objectName)
{
    // The pointer points into m_commands, which is const and lives as long as the window and its
    // buttons.
    const ManagerCommand *command = findManagerCommand(m_commands, QLatin1String(objectName));
    QPushButton *b = addButton(parent, objectName);
    connect(b, &QPushButton::clicked, this, [this, command] { m_runner.run(*command); });
    return b;
}

void ManagerWindow::centreOnScreen()
{
    centreOnOpener(this, nullptr);
}

void ManagerWindow::connectPort()
{
    // Both the chosen number and the typed text go to the session; a cancelled connect shows no
    // box.
    const ConnectResult result = m_session.connectPort(m_ports->chosenPortNumber(), m_ports->currentText());
    // Only a failed connect that was not cancelled shows "Com Port Error": a NotAPort failure
    // explains the typed name, any other gives the device's reason and where to look further.
    if (!result.ok && !result.cancelled)
        showBox(ManagerMessages::ComPortError, result.failure == ConnectResult::NotAPort
                                                   ? ManagerMessages::notAPort(result.detail)
                                                   : ManagerMessages::portDetail(result.detail));
}

void ManagerWindow::quit()
{
    // At once, also in the middle of a command's wait: every wait stops, the port closes, the window goes.
    m_session.endSession();
    // close leads to closeEvent, which ends the session once more.
    close();
}

void ManagerWindow::closeEvent(QCloseEvent *event)
{
    m_session.endSession();
    event->accept();
}

template <typename Window> void ManagerWindow::openReceivingWindow()
{
    // Without a connection no window opens; only the notice shows.
    if (!m_session.isConnected()) {
        inform(Notice::ConnectComPort);
        return;
    }
    // Flushing the input on both sides keeps older bytes out of the window's list and its
    // leftovers out of later replies.
    flushInput(m_session.port());
    {
        // The window lives only in this block, so it is gone before the second flush.
        Window window(m_session, this);
        centreOnOpener(&window, this);
        execModal(window);
    }
    flushInput(m_session.port());
}

void ManagerWindow::showConnected(bool connected)
{
    const ConnectionLook look = connectionLook(connected);
    QPalette palette = m_indicator->palette();
    palette.setColor(QPalette::Window, look.indicator);
    m_indicator->setPalette(palette);
    // The colour alone says nothing to a screen reader, so the state is also given as text.
    m_indicator->setAccessibleDescription(connected ? ManagerMessages::Connected : ManagerMessages::NotConnected);
    m_ports->setEnabled(look.portChoiceEnabled);
    m_connect->setEnabled(look.portChoiceEnabled);
}

void ManagerWindow::setButtonEnabled(const char *objectName, bool enabled)
{
    QPushButton *b = m_buttons.value(QLatin1String(objectName));
    if (!b)
        return;
    // Read before disabling, because disabling a focused button moves the focus away.
    const bool hadFocus = b->hasFocus();
    b->setEnabled(enabled);
    if (!enabled && hadFocus) {
        // Remembers the greyed button and the widget that took the focus from it.
        m_focusWhileBusy = b;
        m_focusMovedTo = QApplication::focusWidget();
    } else if (enabled && b == m_focusWhileBusy) {
        // Example: Command4 is greyed while focused and the focus moves to Command9; when Command4
        // comes back and the focus is still on Command9, it returns to Command4, but if the
        // operator clicked elsewhere it stays there.
        if (QApplication::focusWidget() == m_focusMovedTo)
            b->setFocus(Qt::OtherFocusReason);
        // Cleared whether or not the focus was given back, so a later enable does not steal it.
        m_focusWhileBusy = nullptr;
    }
}

void ManagerWindow::showBox(const QString &text, const QString &detail)
{
    // Over an open receiving window the box takes it as parent, so it appears above that window;
    // otherwise above the main window.
    QWidget *parent = QApplication::activeModalWidget();
    MessageBox::information(parent ? parent : this, ManagerMessages::Title, text, detail);
}

bool ManagerWindow::askBox(const QString &question)
{
    QWidget *parent = QApplication::activeModalWidget();
    // Any answer but Yes counts as No.
    return MessageBox::question(parent ? parent : this, ManagerMessages::QuestionTitle, question) ==
           MessageBox::Answer::Yes;
}
