# Install rules and the Debian package.
#
# The player reads its game from the folder Resources beside the folder that holds the
# executable, so the installed layout keeps that shape inside a private folder:
#   <prefix>/lib/quillmark/bin/quillmark-player
#   <prefix>/lib/quillmark/Resources/quillmark.dat (the sample game, with its pictures and sounds)
#   <prefix>/bin/quillmark-player -> ../lib/quillmark/bin/quillmark-player
# The player finds its own path through /proc/self/exe, which resolves the link, so the command
# on PATH opens the installed game.
set(QM_PRIVATE_DIR lib/quillmark)

install(TARGETS quillmark-player RUNTIME DESTINATION ${QM_PRIVATE_DIR}/bin)
# The movie backend, which the player opens from its own folder.
install(TARGETS quillmark-movie LIBRARY DESTINATION ${QM_PRIVATE_DIR}/bin)
install(TARGETS qmc qmdump RUNTIME DESTINATION bin)
install(DIRECTORY ${CMAKE_BINARY_DIR}/Resources/ DESTINATION ${QM_PRIVATE_DIR}/Resources)

# A relative link made in the build tree and installed as a link.
set(QM_PLAYER_LINK ${CMAKE_BINARY_DIR}/packaging/quillmark-player)
file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/packaging)
file(CREATE_LINK ../${QM_PRIVATE_DIR}/bin/quillmark-player ${QM_PLAYER_LINK} SYMBOLIC)
install(FILES ${QM_PLAYER_LINK} DESTINATION bin)

install(FILES ${CMAKE_SOURCE_DIR}/packaging/quillmark-player.desktop
        DESTINATION share/applications)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/quillmark-player.svg
        DESTINATION share/icons/hicolor/scalable/apps)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/quillmark-player.png
        DESTINATION share/icons/hicolor/256x256/apps)
install(FILES ${CMAKE_SOURCE_DIR}/packaging/quillmark-player-128.png
        DESTINATION share/icons/hicolor/128x128/apps RENAME quillmark-player.png)
# The type of quillmark.dat, so that file managers open a game with the player. Debian's
# shared-mime-info and desktop-file-utils triggers rebuild their caches when the package is
# installed; a plain cmake --install may need update-mime-database <prefix>/share/mime.
install(FILES ${CMAKE_SOURCE_DIR}/packaging/quillmark-player-mime.xml
        DESTINATION share/mime/packages RENAME quillmark-player.xml)
# Highlighting of game sources in Kate, KWrite and Qt Creator (KSyntaxHighlighting).
install(FILES ${CMAKE_SOURCE_DIR}/packaging/quillmark-game.xml
        DESTINATION share/org.kde.syntax-highlighting/syntax)
install(FILES ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/docs/authoring.md
        DESTINATION share/doc/quillmark-player)
# The sample game's source with its pictures and sounds, a start for a game of one's own:
# cp -r .../share/quillmark-player/sample mygame; quillmark-player --watch mygame/lantern.qms
install(DIRECTORY ${CMAKE_BINARY_DIR}/games/sample/ DESTINATION share/quillmark-player/sample
        PATTERN lantern.qms EXCLUDE)
install(FILES ${CMAKE_SOURCE_DIR}/games/sample/lantern.qms DESTINATION share/quillmark-player/sample)
# The sample game's replay: quillmark-player --headless --replay .../sample.replay --log -
install(FILES ${CMAKE_SOURCE_DIR}/games/sample/sample.replay DESTINATION share/quillmark-player)

# cpack -G DEB in the build folder makes quillmark-player_<version>_<arch>.deb.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillmark-player)
set(CPACK_PACKAGE_VENDOR "Quillmark Player developers")
set(CPACK_PACKAGE_CONTACT "Quillmark Player developers <player@quillmark.invalid>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Stand-alone player for Quillmark games, with a sample game")
set(CPACK_PACKAGE_DESCRIPTION
    "Plays games made with the Quillmark authoring system: cards with pictures, styled text,\
 buttons and click areas, sprites, sounds, menus and scripts. Comes with a small sample game\
 (run quillmark-player) and its source, qmc, which compiles games written in the Quillmark\
 game language, and qmdump, which prints a game file as text or as source.")
set(CPACK_PACKAGE_INSTALL_DIRECTORY quillmark-player)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quillmark.invalid/")
# The libraries the programs and the movie module link (Qt 6 Core, Gui, Widgets, Network,
# Multimedia and MultimediaWidgets, the C++ runtime) are found by dpkg-shlibdeps; what is only
# loaded at run time is listed here: SDL2_mixer, libsndfile and espeak-ng (opened on first use),
# the movie's GStreamer plugins, the speech voices and the fonts the cards fall back to.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS
    "libsdl2-mixer-2.0-0, libsndfile1, libespeak-ng1, espeak-ng-data,\
 gstreamer1.0-plugins-base, gstreamer1.0-plugins-good, gstreamer1.0-libav, fonts-dejavu-core")
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "qt6-wayland")
include(CPack)
