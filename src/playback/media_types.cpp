#include "playback/media_types.h"

namespace {
using enum MediaKind;
using enum MediaTypeReach;
using enum SoundDecoding;

// One row a line: tests/install/install_tree_test.sh reads the extensions from these lines.
// .m1v, .mpa and .rmi are unknown to the shared MIME database; data/korvel-mime.xml adds
// them to the types named here. .mp2 is also video/mpeg there; as a sound-only type it is
// audio/mp2.
// The types of today's devices come after them, reached from the desktop only: the add
// commands' pattern lists are fixed texts. .ogg, .oga and .opus are Ogg sound; a file manager
// that reads an Ogg file's content names it by its codec.
// Ogg and MP4 sound say how much of their first and last frame is padding, which the engine
// plays (Vorbis and Opus lose thousands of frames at a join through it, M4A adds 20 ms of
// silence): our own decoder plays them trimmed. WAV, FLAC, WavPack and MP3 with LAME's header
// join sample for sample through the engine; a bare AAC stream says nothing of its padding
// to either.
constexpr const char *kOggSound[] = {"audio/x-vorbis+ogg", "audio/x-flac+ogg"};
constexpr const char *kOpusSound[] = {"audio/x-opus+ogg"};
constexpr MediaType kTypes[] = {
    // clang-format off
    {"mpg",  "video/mpeg",                   Video,     AddCommands},
    {"ram",  "application/ram",              Playlist,  AddCommands},
    {"rm",   "application/vnd.rn-realmedia", Video,     AddCommands},
    {"avi",  "video/x-msvideo",              Video,     AddCommands},
    {"asf",  "application/vnd.ms-asf",       Video,     AddCommands, "video/x-ms-asf"},
    {"wax",  "audio/x-ms-asx",               Playlist,  AddCommands},
    {"asx",  "audio/x-ms-asx",               Playlist,  AddCommands},
    {"mpeg", "video/mpeg",                   Video,     AddCommands},
    {"m1v",  "video/mpeg",                   Video,     AddCommands},
    {"mpa",  "audio/mpeg",                   SoundOnly, AddCommands},
    {"mpe",  "video/mpeg",                   Video,     AddCommands},
    {"qt",   "video/quicktime",              Video,     AddCommands},
    {"aif",  "audio/x-aiff",                 SoundOnly, AddCommands},
    {"aifc", "audio/x-aifc",                 SoundOnly, AddCommands},
    {"aiff", "audio/x-aiff",                 SoundOnly, AddCommands},
    {"mov",  "video/quicktime",              Video,     AddCommands},
    {"au",   "audio/basic",                  SoundOnly, AddCommands},
    {"snd",  "audio/basic",                  SoundOnly, AddCommands},
    {"mp3",  "audio/mpeg",                   SoundOnly, AddCommands},
    {"mp2",  "audio/mp2",                    SoundOnly, AddCommands},
    {"wma",  "audio/x-ms-wma",               SoundOnly, AddCommands},
    {"mid",  "audio/midi",                   SoundOnly, AddCommands, "audio/x-midi"},
    {"rmi",  "audio/midi",                   SoundOnly, AddCommands},
    {"mp4",  "video/mp4",                    Video,     DesktopOnly},
    {"m4v",  "video/mp4",                    Video,     DesktopOnly},
    {"mkv",  "video/x-matroska",             Video,     DesktopOnly},
    {"webm", "video/webm",                   Video,     DesktopOnly},
    {"ogv",  "video/ogg",                    Video,     DesktopOnly},
    {"wmv",  "video/x-ms-wmv",               Video,     DesktopOnly},
    {"flv",  "video/x-flv",                  Video,     DesktopOnly},
    {"3gp",  "video/3gpp",                   Video,     DesktopOnly},
    {"ts",   "video/mp2t",                   Video,     DesktopOnly},
    {"m2ts", "video/mp2t",                   Video,     DesktopOnly},
    {"mts",  "video/mp2t",                   Video,     DesktopOnly},
    {"vob",  "video/mpeg",                   Video,     DesktopOnly},
    {"flac", "audio/flac",                   SoundOnly, DesktopOnly, "audio/x-flac"},
    {"ogg",  "audio/ogg",                    SoundOnly, DesktopOnly, "audio/x-ogg", kOggSound,  Trimmed},
    {"oga",  "audio/ogg",                    SoundOnly, DesktopOnly, "audio/x-ogg", kOggSound,  Trimmed},
    {"opus", "audio/ogg",                    SoundOnly, DesktopOnly, nullptr,       kOpusSound, Trimmed},
    {"m4a",  "audio/mp4",                    SoundOnly, DesktopOnly, "audio/x-m4a", {},         Trimmed},
    {"aac",  "audio/aac",                    SoundOnly, DesktopOnly},
    {"wav",  "audio/x-wav",                  SoundOnly, DesktopOnly, "audio/wav"},
    {"wv",   "audio/x-wavpack",              SoundOnly, DesktopOnly},
    // clang-format on
};

// The extension of a path's file name, without the dot; empty when it has none.
QStringView extensionOf(const QString &path)
{
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    if (dot < 0 || path.indexOf(QLatin1Char('/'), dot) >= 0)
        return {};
    return QStringView(path).mid(dot + 1);
}

QString patternOf(const MediaType &type)
{
    return QStringLiteral("*.") + QLatin1StringView(type.extension);
}
} // namespace

std::span<const MediaType> mediaTypes()
{
    return kTypes;
}

const MediaType *mediaTypeOf(const QString &path)
{
    const QStringView extension = extensionOf(path);
    if (extension.isEmpty())
        return nullptr;
    for (const MediaType &type : kTypes) {
        if (extension.compare(QLatin1StringView(type.extension), Qt::CaseInsensitive) == 0)
            return &type;
    }
    return nullptr;
}

QStringList mediaPatterns(MediaTypeReach reach)
{
    QStringList patterns;
    for (const MediaType &type : kTypes) {
        if (type.reach == reach)
            patterns << patternOf(type);
    }
    return patterns;
}

QStringList allMediaPatterns()
{
    QStringList patterns;
    for (const MediaType &type : kTypes)
        patterns << patternOf(type);
    return patterns;
}

QStringList mediaMimeTypes()
{
    QStringList names;
    auto add = [&names](const char *name) {
        if (name && !names.contains(QLatin1StringView(name)))
            names << QString::fromLatin1(name);
    };
    for (const MediaType &type : kTypes) {
        add(type.mimeType);
        add(type.mimeAlias);
        for (const char *name : type.contentTypes)
            add(name);
    }
    return names;
}

bool isSoundOnlyFile(const QString &path)
{
    const MediaType *type = mediaTypeOf(path);
    return type && type->kind == MediaKind::SoundOnly;
}

bool isTrimmedSoundFile(const QString &path)
{
    const MediaType *type = mediaTypeOf(path);
    return type && type->kind == MediaKind::SoundOnly && type->decoding == SoundDecoding::Trimmed;
}

bool isPlaylistFile(const QString &path)
{
    const MediaType *type = mediaTypeOf(path);
    return type && type->kind == MediaKind::Playlist;
}
