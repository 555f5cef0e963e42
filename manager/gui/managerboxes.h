// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

#include "managermessages.h"
#include "managerview.h"

// The manager's boxes in words: what the core tells or asks becomes the texts of managermessages.h. A window
// derives from it with the view it serves and shows the boxes through showBox and askBox.
template <typename View> class ManagerBoxes : public View
{
protected:
    // Titled "TK4-MX", OK only; the detail, when given, goes under the text.
    virtual void showBox(const QString &text, const QString &detail = {}) = 0;
    // Yes/No with an empty title; true for Yes.
    virtual bool askBox(const QString &question) = 0;

    void inform(Notice notice) override { showBox(ManagerMessages::notice(notice)); }
    void showReply(const QByteArray &reply, bool version) override { showBox(ManagerMessages::reply(reply, version)); }
    void showAppendFailure(const QString &path, const AppendResult &result) override
    {
        showBox(
            ManagerMessages::appendFailed(result.written, result.wanted, result.undone),
            ManagerMessages::appendFailedDetail(path, ManagerMessages::appendFailureReason(result.error, result.kind)));
    }
    void showLinkLost(int portNumber, const QString &reason) override
    {
        showBox(ManagerMessages::linkLost(portNumber), ManagerMessages::linkLostDetail(reason));
    }
    bool confirm(Question question) override { return askBox(ManagerMessages::question(question)); }
};
