#pragma once

#include <string>
#include <string_view>

namespace zelkor9 {

// Conversions at the boundary between the UTF-16 texts of the model and the UTF-8 of the
// terminal, GTK and JSON. Neither ever fails: ill-formed input (a lone surrogate, a broken
// UTF-8 sequence) becomes U+FFFD, so any file's text can be shown or logged.
std::string ToUtf8(std::u16string_view text);
std::u16string ToUtf16(std::string_view text);

} // namespace zelkor9
