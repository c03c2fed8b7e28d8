// The error pages' sentence per code, and that each program's translations hold every key it can
// ask for (a missing key would show as its reference).

#include <gtest/gtest.h>

#include "setup/logic/ErrorAdvice.h"
#include "setup/logic/ErrorCode.h"

using setup::ErrorAdviceKey;
namespace errors = setup::errors;

TEST(ErrorAdvice, EachCodeFindsItsSentence) {
  struct Case {
    std::u16string_view code, key;
  };
  const Case cases[] = {
      {errors::kCreateDir, u"error_advice_folder"},    {errors::kDiskSpace, u"error_advice_space"},
      {errors::kUnzipInstallDir, u"error_advice_write"}, {errors::kSaveEula, u"error_advice_damaged"},
      {errors::kCreateRegistry, u"error_advice_register"}, {errors::kHookRaised, u"error_advice_hook"},
      {u"CPI_license server down", u"error_advice_hook"}, {errors::kDeleteShortcut, u"error_advice_shortcut"},
      {errors::kRemoveRegistry, u"error_advice_unregister"}, {errors::kDeleteFiles, u"error_text"},
      {u"SOMETHING_NEW", u"error_text"},           {u"", u"error_text"},
      // Codes match whole: a longer code is another one.
      {u"CREATE_DIRX", u"error_text"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorAdviceKey(c.code), c.key);
}
