#!/usr/bin/env python3
"""Tests of check_layers on small made-up trees: each case adds files to a tree of three
layers (base, mid, top) and a service beside them, and names the faults it must find."""

from __future__ import annotations

import importlib.machinery
import importlib.util
import os
import tempfile
import unittest

HERE = os.path.dirname(os.path.abspath(__file__))
loader = importlib.machinery.SourceFileLoader("check_layers", os.path.join(HERE, "check_layers"))
spec = importlib.util.spec_from_loader("check_layers", loader)
check_layers = importlib.util.module_from_spec(spec)
loader.exec_module(check_layers)

TABLE = """layer base
backend base/drv
layer mid/inner
layer mid
beside tools all
beside service none
"""
ROOT_CMAKE = "add_subdirectory(base)\nadd_subdirectory(mid/inner)\nadd_subdirectory(mid)\n"
BASE = {
    "cmake/layers.txt": TABLE,
    "CMakeLists.txt": ROOT_CMAKE,
    "base/CMakeLists.txt": "zelvane_layer(z_base SOURCES a.cpp DEPS fmt::fmt)\n",
    "mid/inner/CMakeLists.txt": "zelvane_layer(z_inner SOURCES i.cpp DEPS z_base)\n",
    "mid/CMakeLists.txt": "zelvane_layer(z_mid\n  SOURCES m.cpp\n  DEPS z_base z_inner)\n",
    "service/CMakeLists.txt": "add_library(z_service STATIC s.cpp)\n",
    "base/a.h": "#pragma once\n",
    "mid/inner/i.h": '#include "base/a.h"\n',
    "mid/m.h": '#include "mid/inner/i.h"\n#include <vector>\n',
}

# (name, files added or replaced, the start of each fault expected)
CASES = [
    ("the tree as it is", {}, []),
    ("a header of a later layer", {"base/a.cpp": '#include "base/a.h"\n#include "mid/m.h"\n'},
     ["base/a.cpp:2: includes mid/m.h"]),
    ("the longest layer path owns a folder", {"mid/inner/i.cpp": '#include "mid/m.h"\n'},
     ["mid/inner/i.cpp:1: includes mid/m.h"]),
    ("an include written with spaces, in a subfolder",
     {"base/x/b.cpp": '  #  include "mid/inner/i.h"\n'}, ["base/x/b.cpp:1:"]),
    ("the tools use every layer", {"tools/t.cpp": '#include "mid/m.h"\n'}, []),
    ("no layer uses a tool", {"mid/m.cpp": '#include "tools/t.h"\n'},
     ["mid/m.cpp:1: includes tools/t.h"]),
    ("the service uses no layer", {"service/s.cpp": '#include "base/a.h"\n'},
     ["service/s.cpp:1: includes base/a.h"]),
    ("an allowed include", {"base/a.cpp": '#include "mid/m.h"\n',
                            "cmake/layers.txt": TABLE + "allow base/a.cpp mid/m.h  # why\n"}, []),
    ("a link to a later layer's target",
     {"base/CMakeLists.txt": "zelvane_layer(z_base SOURCES a.cpp DEPS z_mid)\n"},
     ["base/CMakeLists.txt: z_base (base/) links z_mid"]),
    ("a target_link_libraries to a later layer, over lines, after a comment",
     {"mid/inner/CMakeLists.txt": "add_library(z_inner STATIC i.cpp)  # (\n"
                                  "target_link_libraries(z_inner\n  PRIVATE z_base\n  PUBLIC z_mid)\n"},
     ["mid/inner/CMakeLists.txt: z_inner (mid/inner/) links z_mid"]),
    ("a source named like a target is no link",
     {"base/CMakeLists.txt": "zelvane_layer(z_base SOURCES z_mid DEPS fmt::fmt)\n"}, []),
    ("the service links a layer",
     {"service/CMakeLists.txt": "add_library(z_service STATIC s.cpp)\n"
                                "target_link_libraries(z_service PRIVATE z_base)\n"},
     ["service/CMakeLists.txt: z_service (service/) links z_base"]),
    ("a layer includes a backend's header", {"mid/m.cpp": '#include "base/drv/d.h"\n'},
     ["mid/m.cpp:1: includes base/drv/d.h"]),
    ("the layer that holds a backend includes it too", {"base/a.cpp": '#include "base/drv/d.h"\n'},
     ["base/a.cpp:1: includes base/drv/d.h"]),
    ("a backend uses its layer, not a later one",
     {"base/drv/d.cpp": '#include "base/a.h"\n#include "mid/m.h"\n'},
     ["base/drv/d.cpp:2: includes mid/m.h"]),
    ("the tools use a backend", {"tools/t.cpp": '#include "base/drv/d.h"\n'}, []),
    ("a layer links a backend, declared by its first source's folder",
     {"base/CMakeLists.txt": "zelvane_layer(z_base SOURCES a.cpp DEPS fmt::fmt)\n"
                             "zelvane_backend(drv SOURCES drv/d.cpp DEPS z_base)\n",
      "mid/CMakeLists.txt": "zelvane_layer(z_mid SOURCES m.cpp DEPS z_base zelvane_backend_drv)\n"},
     ["mid/CMakeLists.txt: z_mid (mid/) links zelvane_backend_drv"]),
    ("a backend links a later layer",
     {"base/CMakeLists.txt": "zelvane_backend(drv SOURCES drv/d.cpp DEPS z_mid)\n"},
     ["base/CMakeLists.txt: zelvane_backend_drv (base/drv/) links z_mid"]),
    ("the root adds the layers in another order",
     {"CMakeLists.txt": "add_subdirectory(mid/inner)\nadd_subdirectory(base)\nadd_subdirectory(mid)\n"},
     ["CMakeLists.txt adds the layers as ['mid/inner', 'base', 'mid']"]),
]


def make_tree(root: str, files: dict[str, str]) -> None:
    for path, text in files.items():
        os.makedirs(os.path.join(root, os.path.dirname(path)), exist_ok=True)
        with open(os.path.join(root, path), "w", encoding="utf-8") as f:
            f.write(text)


class CheckLayersTest(unittest.TestCase):
    def test_cases(self):
        for name, files, expected in CASES:
            with self.subTest(name), tempfile.TemporaryDirectory() as root:
                make_tree(root, {**BASE, **files})
                faults = check_layers.check(root)
                self.assertEqual(len(faults), len(expected), faults)
                for fault, start in zip(sorted(faults), sorted(expected)):
                    self.assertTrue(fault.startswith(start), (fault, start))

    def test_unreadable_table_lines_are_refused(self):
        for line in ["layer", "beside tools some", "allow a.cpp b.h", "layers base", "backend"]:
            with self.subTest(line), self.assertRaises(ValueError):
                check_layers.Table(TABLE + line + "\n")


if __name__ == "__main__":
    unittest.main()
