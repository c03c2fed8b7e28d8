#!/usr/bin/python3
"""scripts/test-retries against a real ctest run with --repeat until-pass:2, as scripts/test makes
it: a test that fails once is named as passed on its retry, one that fails twice as failed every
run, tests that pass at once are not named, and a test whose own output looks like ctest's lines
does not fool it."""
import os
import subprocess
import sys
import tempfile
import unittest

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SCRIPT = os.path.join(ROOT, "scripts", "test-retries")

PROJECT = r"""
cmake_minimum_required(VERSION 3.20)
project(retries NONE)
enable_testing()
# Fails on its first run only.
add_test(NAME Flaky.OnceInAWhile COMMAND sh -c "if [ -e once ]; then exit 0; fi; touch once; exit 1")
add_test(NAME Broken/Always.Fails COMMAND sh -c "echo 'Test Passed.'; echo '1/9 Test: Fake'; exit 1")
add_test(NAME Steady COMMAND true)
add_test(NAME Slow.TimesOut COMMAND sleep 10)
set_tests_properties(Slow.TimesOut PROPERTIES TIMEOUT 1)
"""


class TestRetries(unittest.TestCase):
    def run_script(self, log, report):
        return subprocess.run([SCRIPT, log, report], capture_output=True, text=True, check=True).stdout

    def test_names_every_test_that_ran_twice(self):
        with tempfile.TemporaryDirectory() as work:
            with open(os.path.join(work, "CMakeLists.txt"), "w") as f:
                f.write(PROJECT)
            build = os.path.join(work, "build")
            subprocess.run(["cmake", "-S", work, "-B", build], capture_output=True, check=True)
            ctest = subprocess.run(["ctest", "--repeat", "until-pass:2"], cwd=build, capture_output=True, text=True)
            self.assertNotEqual(ctest.returncode, 0, "the failing tests must fail the run")
            report = os.path.join(work, "retries.txt")
            out = self.run_script(os.path.join(build, "Testing", "Temporary", "LastTest.log"), report)
            with open(report) as f:
                lines = f.read().splitlines()
            self.assertEqual(lines, ["passed on its retry: Flaky.OnceInAWhile",
                                     "failed every run: Broken/Always.Fails",
                                     "failed every run: Slow.TimesOut"])
            self.assertIn("3 test(s) needed a retry", out)
            for line in lines:
                self.assertIn("  " + line, out)

    def test_a_run_without_retries_writes_an_empty_report(self):
        with tempfile.TemporaryDirectory() as work:
            log = os.path.join(work, "LastTest.log")
            with open(log, "w") as f:
                f.write("Start testing\n1/1 Testing: A\n1/1 Test: A\nOutput:\n---\n<end of output>\n"
                        "Test Passed.\nEnd testing\n")
            report = os.path.join(work, "retries.txt")
            out = self.run_script(log, report)
            self.assertEqual(os.path.getsize(report), 0)
            self.assertIn("No test needed a retry", out)


if __name__ == "__main__":
    sys.exit(unittest.main())
