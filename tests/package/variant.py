"""A copy of a product file beside another folder, with its paths made absolute, its payload
given and some values changed:
    variant.py <product folder> <out.json> <payload folder> <python statements on p>
"""
import json
import os
import sys

src, out, payload, change = sys.argv[1:5]
p = json.load(open(os.path.join(src, "product.json"), encoding="utf-8"))
p["Payload"] = payload
p["Logo"] = os.path.join(src, p["Logo"])
p["Icon"] = os.path.join(src, p["Icon"])
for r in p["ResourceMap"]:
    r["file"] = os.path.join(src, r["file"])
exec(change)
json.dump(p, open(out, "w", encoding="utf-8"), ensure_ascii=False, indent=2)
