# `make package`: one Debian package holds both programs. Its version is Quillbox's version record;
# the libraries it needs are found by dpkg-shlibdeps, and the plug-ins that Qt loads at run time,
# which no tool can see, are named here.
get_target_property(CPACK_PACKAGE_VERSION quillbox_platform VERSION_RECORD)
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quillbox)
set(CPACK_PACKAGE_VENDOR "The Quillbox developers")
set(CPACK_PACKAGE_CONTACT "The Quillbox developers <maintainers@quillbox.org>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "POP3 mailbox manager, and a URL fetch test window")
set(CPACK_PACKAGE_DESCRIPTION
    "Quillbox lists the messages waiting on a POP3 server by subject, sender,
date and size, shows the text of a message on request and deletes unwanted
ones on the server, without downloading the mailbox. Passwords are kept in
the desktop's secret store.
.
Urlwick is the test window of a small control that fetches a document by URL
(http, https or file) in the background and shows it as text.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION mail)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE "https://quillbox.org/")
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The SVG icon engine draws the window icons.
set(CPACK_DEBIAN_PACKAGE_DEPENDS "libqt6svg6")
# A Secret Service remembers passwords; Qt's own German texts; the system's trusted certificates.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS "gnome-keyring, qt6-translations-l10n, ca-certificates")
include(CPack)
