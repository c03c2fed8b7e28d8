#pragma once
// Access keys in captions, as Win32 marks them: "&Next" underlines N and Alt+N presses the
// button; "&&" is a plain "&". Japanese and Chinese captions carry the key after the text,
// "次へ(&N)".

#include <string>
#include <string_view>
#include <vector>

namespace vexa {

// The caption's access key in upper case (A-Z, 0-9 or any other character after "&"), or 0.
char16_t AccessKeyOf(std::u16string_view caption);
// The caption as it is shown: the marker gone, "&&" turned into "&".
std::u16string WithoutAccessKey(std::u16string_view caption);
// Of captions shown together: each that has no access key, and each whose key an earlier one
// already has ("a - b" for the pair). Empty captions (icon buttons) are left out.
std::vector<std::u16string> AccessKeyProblems(const std::vector<std::u16string>& captions);

}  // namespace vexa
