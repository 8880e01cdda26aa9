#pragma once

#include <string>

// The testbed's state holds accounts, keys and the codes that let someone into an oven: every
// folder of it is its user's alone.
namespace TBPrivateFolder {

// Makes path and its missing parents, and closes path to everyone but its owner, also when an
// earlier run left it open. A link in its place, or a folder of another account's, is left as it
// is and refused. True when the folder is there, this user's and private.
bool make(const std::string& path);

} // namespace TBPrivateFolder
