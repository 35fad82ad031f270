#include "playback/qt/http_reader_module.h"

#include <string>

#include <QLoggingCategory>

#include <dlfcn.h>

#include "platform/own_module.h"
#include "playback/media_address.h"

namespace {
Q_LOGGING_CATEGORY(lcModule, "korvel.network")

// Where the module is, decided when the program was built: for a program that runs from its
// build tree, that tree's module folder; otherwise beside the program as the installed layout
// places it (KORVEL_MODULE_FROM_PROGRAM, relative to the program's folder).
std::string modulePlace()
{
    const std::string folder = programFolder();
    if (folder.empty())
        return {};
#ifdef KORVEL_BUILD_TREE
    const std::string tree = KORVEL_BUILD_TREE;
    if (folder == tree || folder.starts_with(tree + "/"))
        return tree + "/" KORVEL_BUILD_MODULES "/" KORVEL_HTTP_MODULE;
#endif
    return folder + "/" KORVEL_MODULE_FROM_PROGRAM "/" KORVEL_HTTP_MODULE;
}

HttpReaderFactory loadFactory()
{
    const std::string place = modulePlace();
    if (place.empty()) {
        qCWarning(lcModule, "the program's folder is unknown: no network reader");
        return nullptr;
    }
    std::string why;
    void *module = loadOwnModule(place, &why);
    if (!module) {
        qCWarning(lcModule, "%s", why.c_str());
        return nullptr;
    }
    // Kept for the life of the process: readers come and go, the module stays.
    auto factory = reinterpret_cast<HttpReaderFactory>(dlsym(module, kHttpReaderEntry));
    if (!factory)
        qCWarning(lcModule, "%s: no %s", place.c_str(), kHttpReaderEntry);
    return factory;
}
} // namespace

std::unique_ptr<HttpRead> makeHttpReader(const QUrl &url, HttpReadLimits limits)
{
    static const HttpReaderFactory factory = loadFactory();
    if (!factory)
        return nullptr;
    limits.redirect = redirectTarget;
    return std::unique_ptr<HttpRead>(factory(url, limits));
}
