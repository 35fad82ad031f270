// The command line: the arguments after the program's name, NUL-separated as the system
// hands them over, read as the program reads them.
#include <cstddef>
#include <cstdint>

#include <QDir>

#include "desktop/command_line.h"
#include "desktop/outside_items.h"
#include "fuzz_check.h"
#include "platform/local_path.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    QStringList args;
    for (const QByteArray &arg : FUZZ_BYTES(data, size).split('\0'))
        args << pathFromLocalBytes(arg);
    // The working folder comes from the system; its name need not be UTF-8 either.
    static const QString kWorkingFolder = pathFromLocalBytes("/home/u/\xe9\x9f\xb3/\xff");

    const CommandLine command = parseCommandLine(args, kWorkingFolder);
    switch (command.action) {
    case CommandLine::Action::Help:
    case CommandLine::Action::Version:
        FUZZ_CHECK(command.paths.isEmpty());
        FUZZ_CHECK(command.badOption.isEmpty());
        break;
    case CommandLine::Action::BadOption:
        FUZZ_CHECK(command.paths.isEmpty());
        FUZZ_CHECK(command.badOption.startsWith(QLatin1Char('-')) && command.badOption.size() > 1);
        FUZZ_CHECK(args.contains(command.badOption));
        break;
    case CommandLine::Action::Run: {
        FUZZ_CHECK(command.badOption.isEmpty());
        // One path for every argument but the "--" that ended the options.
        FUZZ_CHECK(command.paths.size() == args.size() - (args.contains("--") ? 1 : 0));
        for (const QString &path : command.paths) {
            // An empty argument, a clean absolute path that can name a file, or an address
            // kept as given (another computer's file, another scheme) to be told as refused.
            if (path.isEmpty())
                continue;
            if (path.startsWith(QLatin1Char('/'))) {
                FUZZ_CHECK(QDir::cleanPath(path) == path);
                FUZZ_CHECK(!path.contains(QChar(0)));
            } else {
                const qsizetype scheme = schemeLength(path);
                FUZZ_CHECK(path.startsWith(QLatin1String("file:"), Qt::CaseInsensitive) ||
                           (scheme > 0 && QStringView(path).mid(scheme).startsWith(u"://")));
            }
        }
        break;
    }
    }

    // Every argument as a URI, as a file manager would pass it.
    for (const QString &arg : args) {
        const QString path = localPathFromUri(localPathBytes(arg));
        FUZZ_CHECK(path.isEmpty() || path.startsWith(QLatin1Char('/')));
    }
    return 0;
}
