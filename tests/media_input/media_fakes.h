#pragma once

#include <deque>
#include <optional>
#include <ostream>
#include <vector>

#include <QStringList>
#include <QUrl>

#include "media_input/file_list.h"
#include "media_input/file_list_port.h"
#include "media_input/folder_dialog_port.h"
#include "media_input/open_file_dialog_port.h"
#include "platform/user_message_port.h"
#include "playlist/list_box_port.h"
#include "support/qt_print.h"

/// The open-file dialog: answers each showOpen with the next queued path ("" = cancel).
class FakeOpenFileDialog : public OpenFileDialogPort {
public:
    std::deque<QString> answers;
    QStringList filters;

    QString showOpen(const QString &filterText) override
    {
        filters << filterText;
        QString answer = answers.empty() ? QString() : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    }
};

/// The folder chooser: answers each call with the next queued choice (nullopt = cancel).
class FakeFolderDialog : public FolderDialogPort {
public:
    std::deque<std::optional<QUrl>> answers;
    std::vector<BrowseInfo> shown;

    std::optional<QUrl> browseForFolder(const BrowseInfo &info) override
    {
        shown.push_back(info);
        std::optional<QUrl> answer = answers.empty() ? std::nullopt : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return answer;
    }
};

/// File1 with names given by the test; failReason makes setPath fail.
class FakeFileList : public FileListPort {
public:
    QStringList names;
    QString failReason;
    QString path;
    QStringList setPaths;

    void setPath(const QString &p) override
    {
        setPaths << p;
        if (!failReason.isEmpty())
            throw FolderListError(p, failReason);
        path = p;
    }
    QString Path() const override { return path; }
    int ListCount() const override { return static_cast<int>(names.size()); }
    QString List(int i) const override { return names.value(i); }
};

class FakeMessages : public UserMessagePort {
public:
    QStringList shown;
    void showMessage(const QString &text) override { shown << text; }
};

/// List1 that only counts rebuilds: filling ten thousand entries stays fast.
class CountingListBox : public ListBoxPort {
public:
    int resets = 0;
    int rows = 0;
    void resetRows(int rowCount) override
    {
        ++resets;
        rows = rowCount;
    }
    int selectedRow() const override { return -1; }
    void selectRow(int) override {}
};
