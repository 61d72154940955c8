import json, sys
from pal import HOLO_TINT, HOLO_ALPHA, DECO_TINT
pal = {
    "edgeShadow": "tiles/shadow_edge.svg",
    "tiles": [
        {"name": "floor", "color": "#ffffff", "collider": False, "sprite": "tiles/floor.svg",
         "variants": ["tiles/floor_b.svg", "tiles/floor_c.svg"]},
        {"name": "wall", "color": "#ffffff", "collider": True, "castsShadow": True,
         "sprite": "tiles/wall.svg", "variants": ["tiles/wall_b.svg"]},
        {"name": "holo", "color": HOLO_TINT + HOLO_ALPHA, "collider": True, "sprite": "tiles/holo.svg",
         "shimmer": 0.22},
        {"name": "decoration", "color": DECO_TINT, "collider": False, "sprite": "tiles/decoration.svg",
         "variants": ["tiles/decoration_b.svg", "tiles/decoration_c.svg"]},
        {"name": "echo", "color": "#ffffff", "collider": False, "sprite": "tiles/floor_echo.svg"},
        {"name": "floor_metal", "color": "#ffffff", "collider": False, "sprite": "tiles/floor_metal.svg"},
        {"name": "wall_dark", "color": "#ffffff", "collider": True, "castsShadow": True,
         "sprite": "tiles/wall_dark.svg"},
    ],
}
out = json.dumps(pal, indent=2) + "\n"
open(sys.argv[1], "w").write(out)
