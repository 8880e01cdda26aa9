#pragma once

#include <cstdio>
#include <string>
#include <string_view>

#include <sys/types.h>

// The testbed's state holds keys, sign-in codes and the pictures that bind an oven, and anyone who
// can put a link into its folders could point one of those names at a file of their choosing: each
// file is written where its name stands, never through a link that stands there.
namespace TBPrivateFile {

// Writes bytes as the file at path: made anew beside it under a name of its own and renamed over
// the name, so whatever stood there (a link too) is replaced, never followed, and a reader finds the
// old file or the new one whole. False when it could not be written; nothing is then left behind.
bool write(const std::string& path, std::string_view bytes, mode_t mode = 0600);

// Appends bytes to the file at path, made with mode 0600 where none stands. Anything at the name but
// a file of this user's that has no other name (a link, a link planted since the last append, a
// second name of someone's file) is removed first and the file made anew: what follows the name is
// never written. False when nothing could be written.
bool append(const std::string& path, std::string_view bytes);

// The file at path opened for reading when it is a file of this user's; a link at the name is not
// followed (nullptr, as for a file that is not there).
FILE* openForReading(const std::string& path);

// Makes the file at path, empty and mode 0600, where nothing stands, and closes a file of this
// user's that stands there to everyone else. False for anything else at the name, a link included.
// For a file another library opens by name afterwards (and makes its companions with its mode).
bool makePrivate(const std::string& path);

// Removes a link standing at path and leaves anything else there as it is.
void removeLink(const std::string& path);

} // namespace TBPrivateFile
