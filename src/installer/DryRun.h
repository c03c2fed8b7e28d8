#pragma once
// --dry-run: every check the install makes before it writes, then its plan, on the console and
// in the log; nothing changes.

namespace installer {

// Ends the run (raises TRunEnd): exit code 0 when the install would go ahead, otherwise the code
// the real run would end with.
[[noreturn]] void RunDryRun();

}  // namespace installer
