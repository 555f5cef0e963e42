// SPDX-License-Identifier: GPL-3.0-or-later

#include "listactions.h"

#include "datafile.h"
#include "managerview.h"

ListActions::ListActions(ListView &list, MessageView &view, const DataFile &file)
    : m_list(list), m_view(view), m_file(file)
{}

void ListActions::clearList(ClearRule rule)
{
    if (m_list.listIsEmpty()) {
        m_view.inform(Notice::NoDataToClear);
        return;
    }
    if (rule == ClearRule::AskFirst && !m_view.confirm(Question::ClearData))
        return;
    m_list.clearList();
}

void ListActions::appendToFile()
{
    if (m_list.listIsEmpty()) {
        m_view.inform(Notice::NoDataToAppend);
        return;
    }
    if (!m_view.confirm(Question::Append))
        return;
    // The list keeps its text either way; a failure is said, so nobody clears a list that never reached the file.
    const AppendResult result = m_file.append(m_list.listText());
    if (!result.ok())
        m_view.showAppendFailure(m_file.path(), result);
}

void ListActions::deleteFile()
{
    if (m_view.confirm(Question::Delete))
        m_file.remove();
}
