#pragma once

#include <string>

/// The folder of the running program, as the kernel names it (/proc/self/exe): neither the
/// environment nor the current directory have a say. Empty when it cannot be told.
std::string programFolder();

/// Loads a shared module of Korvel's own from path (RTLD_NOW, its symbols kept to itself), or
/// returns nullptr and says why in `why`. Only a regular file, not a symbolic link, owned by
/// root or by the running user, that neither its group nor others may write: anyone else
/// could put their code into the program. The file checked is the file loaded: it is opened
/// once and loaded through that descriptor, so a swap between the two is not loaded.
void *loadOwnModule(const std::string &path, std::string *why = nullptr);
