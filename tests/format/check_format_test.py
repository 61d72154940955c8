#!/usr/bin/env python3
"""Tests of scripts/check-format in throw-away git repositories: which files it checks
(the changes since the merge base with main) and its verdict on them."""

from __future__ import annotations

import os
import shutil
import subprocess
import tempfile
import unittest

SCRIPT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts",
                      "check-format")
STYLE = os.path.join(os.path.dirname(SCRIPT), "..", ".clang-format")
GOOD = "int x = 1;\n"
BAD = "int  x=1 ;\n"


def git(root: str, *args: str) -> None:
    subprocess.run(["git", "-c", "user.name=t", "-c", "user.email=t@t", "-c", "init.defaultBranch=main",
                    *args], cwd=root, check=True, capture_output=True)


def write(root: str, path: str, text: str) -> None:
    os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
    with open(os.path.join(root, path), "w", encoding="utf-8") as f:
        f.write(text)


class CheckFormatTest(unittest.TestCase):
    def setUp(self):
        self.root = tempfile.mkdtemp()
        self.addCleanup(shutil.rmtree, self.root)
        os.makedirs(os.path.join(self.root, "scripts"))
        shutil.copy(SCRIPT, os.path.join(self.root, "scripts", "check-format"))
        shutil.copy(STYLE, os.path.join(self.root, ".clang-format"))
        # main already holds a badly formatted file: only changes since the base count.
        write(self.root, "old/old.cpp", BAD)
        git(self.root, "init", "-q")
        git(self.root, "add", "-A")
        git(self.root, "commit", "-q", "-m", "base")

    def run_check(self, *args: str) -> subprocess.CompletedProcess:
        return subprocess.run([os.path.join(self.root, "scripts", "check-format"), *args],
                              cwd=self.root, capture_output=True, text=True)

    def test_checks_the_cpp_files_changed_since_the_base(self):
        # (name, files written on a branch, committed, exit code, files checked)
        cases = [
            ("nothing changed", {}, True, 0, []),
            ("a formatted new file", {"a/new.cpp": GOOD}, True, 0, ["a/new.cpp"]),
            ("a badly formatted commit", {"a/new.h": BAD}, True, 1, ["a/new.h"]),
            ("a badly formatted file not yet added", {"a/new.cpp": BAD}, False, 1, ["a/new.cpp"]),
            ("a touched old file is checked whole", {"old/old.cpp": BAD + GOOD}, True, 1,
             ["old/old.cpp"]),
            ("no C++ file", {"notes.md": BAD, "a/x.py": BAD}, True, 0, []),
        ]
        for name, files, commit, code, checked in cases:
            with self.subTest(name):
                git(self.root, "checkout", "-q", "-B", "work", "main")
                for path, text in files.items():
                    write(self.root, path, text)
                if commit and files:
                    git(self.root, "add", "-A")
                    git(self.root, "commit", "-q", "-m", name)
                self.assertEqual(self.run_check("--list").stdout.split(), checked)
                result = self.run_check()
                self.assertEqual(result.returncode, code, result.stdout + result.stderr)
                git(self.root, "checkout", "-q", "-f", "main")
                git(self.root, "clean", "-qfd")

    def test_without_a_main_branch_nothing_is_checked(self):
        git(self.root, "branch", "-m", "main", "trunk")
        write(self.root, "a/new.cpp", BAD)
        result = self.run_check()
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertIn("no merge base", result.stdout)


if __name__ == "__main__":
    unittest.main()
