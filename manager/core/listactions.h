// SPDX-License-Identifier: GPL-3.0-or-later

#pragma once

class DataFile;
class ListView;
class MessageView;

// Clear list, Append to DATA.TXT and Delete DATA.TXT, as both receiving windows offer them.
class ListActions
{
public:
    enum class ClearRule { AtOnce, AskFirst };

    ListActions(ListView &list, MessageView &view, const DataFile &file);

    void clearList(ClearRule rule);
    void appendToFile();
    void deleteFile();

private:
    ListView &m_list;
    MessageView &m_view;
    const DataFile &m_file;
};
