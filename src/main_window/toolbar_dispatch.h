#pragma once

#include <functional>
#include <vector>

#include <QString>

/// One toolbar button as it is created at load: caption, style and image key.
struct ToolbarButtonSpec {
    enum Style { Default = 0, Placeholder = 4, DropDown = 5 };
    QString caption;
    Style style;
    QString imageKey;
};

const std::vector<ToolbarButtonSpec> &toolbar1Buttons();
const std::vector<ToolbarButtonSpec> &toolbar2Buttons();

using Command = std::function<void()>;

struct Toolbar1Commands {
    Command addFile, addFolder, remOne, remAll;
};

struct Toolbar2Commands {
    Command play, stop, close, next, back, volume, properties;
};

/// ButtonClick of Toolbar1: runs the command whose caption equals caption exactly; a
/// failure goes to the caller.
void toolbar1ButtonClick(const QString &caption, const Toolbar1Commands &commands);

/// ButtonClick of Toolbar2, under resume-next handling: a failing command ends quietly.
void toolbar2ButtonClick(const QString &caption, const Toolbar2Commands &commands);
