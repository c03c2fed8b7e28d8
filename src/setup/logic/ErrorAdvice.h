#pragma once
// The error pages' plain sentence: what failed and what to do, chosen by the error code. Each
// program's page "mainui" holds the keys for the codes it stores, and "error_text" for any other.

#include <string_view>

namespace setup {

// The "mainui" key of the sentence for code ("CREATE_DIR", "DELETE_FILES", "CPI_..."); the
// general "error_text" for a code without a sentence of its own.
std::u16string_view ErrorAdviceKey(std::u16string_view code);

}  // namespace setup
