import os, sys, xml.etree.ElementTree as ET
root = sys.argv[1]
allowed = {"svg", "defs", "g", "rect", "circle", "ellipse", "path", "polygon", "polyline", "line",
           "linearGradient", "radialGradient", "stop"}
bad = 0; n = 0
for d, _, fs in os.walk(root):
    for fn in fs:
        p = os.path.join(d, fn)
        rel = os.path.relpath(p, root)
        t = ET.parse(p).getroot()
        n += 1
        w, h = ("256", "64") if rel == "ui/banner.svg" else ("128", "64") if rel == "ui/speech_bubble.svg" else ("64", "64")
        if t.get("viewBox") != f"0 0 {w} {h}" or t.get("width") != w or t.get("height") != h:
            print("size", rel); bad += 1
        ids = {e.get("id") for e in t.iter() if e.get("id")}
        for e in t.iter():
            tag = e.tag.split("}")[1]
            if tag not in allowed:
                print("tag", rel, tag); bad += 1
            for k, v in e.attrib.items():
                if "url(#" in v and v[5:-1] not in ids:
                    print("ref", rel, v); bad += 1
                if "rgba" in v or "href" in k or k == "style" or k == "filter":
                    print("attr", rel, k); bad += 1
print(n, "files,", bad, "problems")
