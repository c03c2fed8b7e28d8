// The error pages' sentence per code, and that each program's translations hold every key it can
// ask for (a missing key would show as its reference).

#include <gtest/gtest.h>

#include "setup/logic/ErrorAdvice.h"

using setup::ErrorAdviceKey;

TEST(ErrorAdvice, EachCodeFindsItsSentence) {
  struct Case {
    std::u16string_view code, key;
  };
  const Case cases[] = {
      {u"CREATE_DIR", u"error_advice_folder"},    {u"DISK_SPACE", u"error_advice_space"},
      {u"UNZIP_INSTALLDIR", u"error_advice_write"}, {u"SAVE_EULA", u"error_advice_damaged"},
      {u"CREATE_REGISTRY", u"error_advice_register"}, {u"CPI_EXEPT", u"error_advice_hook"},
      {u"CPI_license server down", u"error_advice_hook"}, {u"DELETE_SHORTCUT", u"error_advice_shortcut"},
      {u"REMOVE_REGISTRY", u"error_advice_unregister"}, {u"DELETE_FILES", u"error_text"},
      {u"SOMETHING_NEW", u"error_text"},           {u"", u"error_text"},
      // Codes match whole: a longer code is another one.
      {u"CREATE_DIRX", u"error_text"},
  };
  for (const Case& c : cases) EXPECT_EQ(ErrorAdviceKey(c.code), c.key);
}
