import os, sys, importlib
sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
root = sys.argv[1] if len(sys.argv) > 1 else os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "assets", "sprites")
mods = sys.argv[2:] or ["gen_tiles", "gen_objects", "gen_chars", "gen_ui"]
for m in mods:
    importlib.import_module(m).build(root)
