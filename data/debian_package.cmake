# The Debian package, made by CPack from the install tree (package.sh runs it).

set(KORVEL_PACKAGE_MAINTAINER "Korvel developers <korvel@example.org>"
    CACHE STRING "Maintainer named in the Debian package")
set(KORVEL_DEB_RELEASE 1)
set(KORVEL_DEB_VERSION ${PROJECT_VERSION}-${KORVEL_DEB_RELEASE})

# Debian wants the copyright file and a compressed changelog beside every package.
execute_process(COMMAND date -u -R -d "${KORVEL_RELEASE_DATE} 12:00"
    OUTPUT_VARIABLE KORVEL_RELEASE_DATE_RFC2822 OUTPUT_STRIP_TRAILING_WHITESPACE
    COMMAND_ERROR_IS_FATAL ANY)
configure_file(debian/changelog.Debian.in debian/changelog.Debian @ONLY)
set(changelog_gz ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.Debian.gz)
add_custom_command(OUTPUT ${changelog_gz}
    COMMAND ${GZIP} -9nkf ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.Debian
    DEPENDS ${CMAKE_CURRENT_BINARY_DIR}/debian/changelog.Debian
    VERBATIM)
add_custom_target(korvel_debian_docs ALL DEPENDS ${changelog_gz})
install(FILES debian/copyright ${changelog_gz} DESTINATION ${CMAKE_INSTALL_DATAROOTDIR}/doc/korvel)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME korvel)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_CONTACT ${KORVEL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${KORVEL_PACKAGE_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_RELEASE ${KORVEL_DEB_RELEASE})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION video)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "media player with a playlist and a Japanese user interface")
# CPack puts the summary above this as the synopsis line.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
    "Korvel is a small desktop media player. One window holds a numbered
playlist beside the video, with menus, two toolbars and a status bar,
all in Japanese. It plays MPEG, AVI, ASF/WMA, QuickTime, AIFF, AU,
RealMedia, MP3 and MIDI files and .asx, .wax and .ram playlists through
libVLC, one file after another. Opened from the file manager or the
command line, it also plays MP4, Matroska, WebM, Ogg, WMV, FLV, 3GP,
MPEG-TS and VOB video and FLAC, Vorbis, Opus, M4A, AAC, WAV and WavPack
sound.")
# The shared libraries come from dpkg-shlibdeps; what the program loads at run time without
# linking it is named here: the engine's plug-ins and its plug-in cache tool, a General
# MIDI sound font, a Japanese font, Qt's Japanese translation and Qt's platform plug-ins,
# FFmpeg's libraries of the major versions it was built with (loaded at the first file they
# decode), the sound server's client library (loaded when our stream first connects) and
# libVLC itself (loaded when the engine is first made).
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(korvel_ffmpeg_packages "")
foreach(library avformat avcodec swresample avutil)
    string(REGEX MATCH "^[0-9]+" major "${FFMPEG_lib${library}_VERSION}")
    string(APPEND korvel_ffmpeg_packages "lib${library}${major}, ")
endforeach()
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "${korvel_ffmpeg_packages}libpulse0, libvlc5, libvlc-bin, vlc-plugin-base, vlc-plugin-video-output, vlc-plugin-fluidsynth, timgm6mb-soundfont | sf2-soundfont-gm, fonts-ipafont-gothic | fonts-japanese-gothic, fonts-dejavu-core, qt6-translations-l10n, qt6-qpa-plugins")
# The 音量調整 command opens a stand-alone mixer and names pavucontrol when it finds none.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "pavucontrol | pavucontrol-qt")
set(CPACK_STRIP_FILES ON)
set(CPACK_OUTPUT_FILE_PREFIX ${CMAKE_BINARY_DIR}/package)
# Directories in the package are 0755 whatever the builder's umask.
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
include(CPack)
