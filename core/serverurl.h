// SPDX-License-Identifier: MIT
#pragma once

#include <string>

namespace nomix {

// A team database's connection URL as it may be kept on disk: the same URL
// without any password, in either of the forms libpq takes
// ("postgresql://user:secret@host/db?password=..." or
// "host=... password=..."). Passwords belong in ~/.pgpass; one typed into
// the URL lasts only for the run. Text that cannot be read as a keyword
// list is cut where it stops making sense, so nothing after it is kept.
std::string urlWithoutPassword(const std::string& url);

} // namespace nomix
