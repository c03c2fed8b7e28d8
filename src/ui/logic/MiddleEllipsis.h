#pragma once
// A path too long for its box, shortened in the middle: its start (the drive) and its end (the
// folder it names) stay, "…" stands for what is left out.

#include <functional>
#include <string>
#include <string_view>

namespace vexa {

// text when fits(text); else its start and end around "…", cut at path separators where whole
// folders fit ("C:\Users\…\Programs\Pelinor\"), else the longest end that fits after "…".
std::u16string MiddleEllipsis(std::u16string_view text, const std::function<bool(std::u16string_view)>& fits);

}  // namespace vexa
