// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

struct AppendResult;

// What the manager tells in a box titled "TK4-MX", OK only.
enum class Notice { ConnectComPort, Timeout, NoDataToClear, NoDataToAppend };
// What the manager asks, Yes or No, in a box without a title.
enum class Question { None, ClearMemory, PowerOff, Download, ClearData, Append, Delete };

// Message boxes as a window of the manager shows them. The core says what happened; the windows hold the words.
class MessageView
{
public:
    virtual ~MessageView() = default;
    virtual void inform(Notice notice) = 0;
    // A scanner's reply line as it arrived; the version query's comes after "Version: ".
    virtual void showReply(const QByteArray &reply, bool version) = 0;
    // An Append that did not reach DATA.TXT whole.
    virtual void showAppendFailure(const QString &path, const AppendResult &result) = 0;
    // The link on COM port portNumber went away; reason in the system's words.
    virtual void showLinkLost(int portNumber, const QString &reason) = 0;
    // True for Yes.
    virtual bool confirm(Question question) = 0;
};

// The main window as the session and the commands see it.
class ManagerView : public MessageView
{
public:
    // The indicator's colour, and the port list and Connect usable only while not connected.
    virtual void showConnected(bool connected) = 0;
    virtual void setButtonEnabled(const char *objectName, bool enabled) = 0;
};

// The text list of a receiving window. Its text is bytes: what arrived, unchanged, unless the operator edited it.
class ListView
{
public:
    virtual ~ListView() = default;
    virtual bool listIsEmpty() = 0;
    virtual QByteArray listText() = 0;
    virtual void clearList() = 0;
    // Adds lines at the end; the lines carry their own line ends.
    virtual void appendToList(const QByteArray &lines) = 0;
    // A replacement is prepared piece by piece while it arrives and shown at once when it is complete, so the
    // final step costs no more than swapping what is shown.
    virtual void prepareReplacement(const QByteArray &more) = 0;
    virtual void commitReplacement() = 0;
    virtual void dropReplacement() = 0;
};
