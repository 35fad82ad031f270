/*
 * Fakes for the ports the shell commands use. Each one records its calls in public fields that
 * tests read, and each can throw PlatformError on demand. FakeFileManager keeps the answer
 * callbacks so a test can run them later, in any order.
 */
#pragma once

#include <vector>

#include <QMap>
#include <QString>
#include <QStringList>

#include "platform/platform_error.h"
#include "platform/user_message_port.h"
#include "shell/file_manager_port.h"
#include "shell/program_launcher_port.h"
#include "shell/properties_window_port.h"

/// A file manager that keeps each request; the test decides when and how it answers.
class FakeFileManager : public FileManagerPort {
public:
    QStringList uris;
    // Kept in request order alongside uris, so answers[i] answers the request for uris[i]; a
    // failing call adds to neither.
    std::vector<Answer> answers;
    bool fail = false;

    void showItemProperties(const QString &uri, Answer answer) override
    {
        if (fail)
            throw PlatformError(QStringLiteral("bus refused"));
        uris << uri;
        answers.push_back(std::move(answer));
    }
};

class FakePropertiesWindow : public PropertiesWindowPort {
public:
    QStringList shown;
    bool fail = false;

    void showProperties(const QString &path) override
    {
        if (fail)
            throw PlatformError(QStringLiteral("no window"));
        shown << path;
    }
};

/// PATH as a map from program name to its absolute path; every start is recorded.
class FakeLauncher : public ProgramLauncherPort {
public:
    QMap<QString, QString> onPath;
    QStringList looked;
    QList<QStringList> started; // program followed by its arguments
    bool failStart = false;
    bool failFind = false;

    QString findOnPath(const QString &name) const override
    {
        // findOnPath is const in the port, so recording needs const_cast, and the name is recorded
        // even when the lookup then throws.
        const_cast<FakeLauncher *>(this)->looked << name;
        if (failFind)
            throw PlatformError(QStringLiteral("PATH unreadable"));
        // An empty string means the name is not on PATH.
        return onPath.value(name);
    }
    void startDetached(const QString &program, const QStringList &arguments) override
    {
        if (failStart)
            throw PlatformError(QStringLiteral("exec failed"));
        started << (QStringList{program} + arguments);
    }
};

class FakeUserMessages : public UserMessagePort {
public:
    QStringList shown;
    void showMessage(const QString &text) override { shown << text; }
};
