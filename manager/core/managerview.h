// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include <QByteArray>
#include <QString>

// Message boxes as a window of the manager shows them.
class MessageView
{
public:
    virtual ~MessageView() = default;
    // Titled "TK4-MX", OK only; the detail, when given, goes under the text.
    virtual void inform(const QString &text, const QString &detail = {}) = 0;
    // Yes/No with an empty title; true for Yes.
    virtual bool confirm(const QString &question) = 0;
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
