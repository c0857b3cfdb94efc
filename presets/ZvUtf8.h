#pragma once

#include <string_view>

// Strict UTF-8: no overlong forms (C0 80 is refused), no surrogates, nothing above U+10FFFF, no cut-off
// sequence. Any thread.
bool isValidUtf8(std::string_view text);
