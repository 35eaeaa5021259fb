#!/usr/bin/env python3
"""Writes the seed corpus of fuzz_svgpicture (fuzz/corpus/fuzz_svgpicture/):
SVG documents as zebrant writes them, and the hostile ones decode refuses
(references out of the document, style sheets, entities, uses of themselves,
nested uses, compressed and embedded documents). The symbol is drawn by the
zebrant tool of a build:
    fuzz/make-svg-seeds.py [build/tools/zebrant/zebrant]"""

import base64
import gzip
import os
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))
START = ('<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" '
         'width="100" height="100">')


def svg(body):
    return (START + body + "</svg>\n").encode()


def image(href):
    return svg('<image width="100" height="100" xlink:href="%s"/>' % href)


def encoded(tool, suffix):
    with tempfile.TemporaryDirectory() as folder:
        path = os.path.join(folder, "symbol." + suffix)
        env = dict(os.environ, QT_QPA_PLATFORM="offscreen")
        subprocess.run([tool, "encode", "--type", "qr", "-o", path, "SEED"], check=True, env=env)
        with open(path, "rb") as f:
            return f.read()


def nested_uses(count, attributes=""):
    rects = "".join('<rect x="%d" y="%d" width="1" height="1"/>' % (i % 10, i // 10) for i in range(count))
    uses = "".join('<use xlink:href="#a" x="%d"/>' % i for i in range(count))
    outer = "".join('<use xlink:href="#b" y="%d"/>' % i for i in range(count))
    return svg('<defs><g id="a">%s</g><g id="b">%s</g></defs><g%s>%s</g>' % (rects, uses, attributes, outer))


def seeds(tool):
    qr_svg = encoded(tool, "svg")
    qr_png = encoded(tool, "png")
    png_uri = "data:image/png;base64," + base64.b64encode(qr_png).decode()
    return {
        "qr": qr_svg,
        "qr-compressed": gzip.compress(qr_svg),
        "image-data-uri": image(png_uri),
        "image-absolute": image("/etc/hostname"),
        "image-relative": image("secret.png"),
        "image-file-url": image("file:///etc/hostname"),
        "image-self": image("image-self"),
        "image-device": image("/dev/zero"),
        "image-space-before-data": image(" " + png_uri),
        "image-inner-svg": image("data:image/svg+xml;base64," + base64.b64encode(image("/etc/hostname")).decode()),
        "stylesheet": b'<?xml-stylesheet type="text/css" href="/dev/zero"?>' + svg('<rect width="5" height="5"/>'),
        "style-import": svg('<style>@import url("/etc/hostname");</style><rect width="5" height="5"/>'),
        "entity-outside": b'<!DOCTYPE svg [<!ENTITY e SYSTEM "/etc/hostname">]>' + svg("<text>&e;</text>"),
        "entity-inside": b'<!DOCTYPE svg [<!ENTITY e "<rect width=\'5\' height=\'5\'/>">]>' + svg("&e;&e;"),
        "use-other-file": svg('<use xlink:href="qr.svg#a"/>'),
        "use-itself": svg('<g id="x"><rect width="5" height="5"/><use xlink:href="#x"/></g>'),
        "uses-each-other": svg('<defs><g id="p"><use xlink:href="#q"/></g><g id="q"><use xlink:href="#p"/></g></defs>'
                               '<use xlink:href="#p"/>'),
        "nested-uses-small": nested_uses(10),
        "nested-uses-large": nested_uses(40),
        "nested-uses-translucent": nested_uses(12, ' opacity="0.5"'),
        "groups-deep": svg("<g>" * 300 + '<rect width="1" height="1"/>' + "</g>" * 300),
        "pattern-fills": svg('<defs><pattern id="p" width="10" height="10" patternUnits="userSpaceOnUse">'
                             + '<rect width="1" height="1"/>' * 20 + '</pattern></defs>'
                             + '<rect width="100" height="100" fill="url(#p)"/>' * 20),
        "filter-blur": svg('<defs><filter id="f"><feGaussianBlur stdDeviation="5"/></filter></defs>'
                           + '<rect width="100" height="100" style="filter:url(\'#f\')"/>' * 10),
        "mask": svg('<defs><mask id="m"><rect width="100" height="100" fill="#fff"/></mask></defs>'
                    + '<rect width="100" height="100" mask="url(#m)"/>' * 10),
        "pattern-itself": svg('<defs><pattern id="p" width="10" height="10"><rect width="5" height="5" '
                              'fill="url(#p)"/></pattern></defs><rect width="100" height="100" fill="url(#p)"/>'),
        "link": svg('<a xlink:href="/etc/hostname"><rect width="5" height="5"/></a>'),
    }


def main():
    tool = sys.argv[1] if len(sys.argv) > 1 else os.path.join(HERE, "..", "build", "tools", "zebrant", "zebrant")
    folder = os.path.join(HERE, "corpus", "fuzz_svgpicture")
    os.makedirs(folder, exist_ok=True)
    for name, contents in seeds(tool).items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(contents)


if __name__ == "__main__":
    main()
