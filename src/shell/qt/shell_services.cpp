/*
 * Wires the adapters into the commands; members are built in their declaration order, so each
 * adapter exists before the commands that use it.
 */
#include "shell/qt/shell_services.h"

ShellServices::ShellServices(const Module1 &module1, QWidget *window)
    : m_messages(window), m_propertiesWindows(window, m_probes),
      m_properties(module1, m_fileManager, m_propertiesWindows), m_volume(m_launcher, m_messages)
{}
