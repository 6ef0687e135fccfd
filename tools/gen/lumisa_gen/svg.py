"""Small helpers for writing SVG by hand: colours, gradients, shapes, faces.

Every drawing of the pack is plain SVG 1.1 that librsvg renders and any vector editor opens.
Sizes are design units: the width and height of a document are its size in the app.
"""

import colorsys
import math

FONT_SANS = "URW Gothic, DejaVu Sans, sans-serif"
FONT_ARABIC = "Amiri"
INK = "#2b2356"  # outlines and text: a soft dark indigo, friendlier than black


def f(v):
    """A number as SVG likes it: short, no trailing zeros."""
    s = f"{v:.2f}".rstrip("0").rstrip(".")
    return "0" if s in ("-0", "") else s


# ---------------------------------------------------------------------------------------------
# Colours


def _rgb(c):
    c = c.lstrip("#")
    return tuple(int(c[i : i + 2], 16) / 255 for i in (0, 2, 4))


def _hex(r, g, b):
    return "#" + "".join(f"{max(0, min(255, round(v * 255))):02x}" for v in (r, g, b))


def mix(a, b, t):
    ra, rb = _rgb(a), _rgb(b)
    return _hex(*(x + (y - x) * t for x, y in zip(ra, rb)))


def lighten(c, t):
    return mix(c, "#ffffff", t)


def darken(c, t):
    return mix(c, "#1c1240", t)


def hue_shift(c, degrees):
    h, l, s = colorsys.rgb_to_hls(*_rgb(c))
    return _hex(*colorsys.hls_to_rgb((h + degrees / 360) % 1, l, s))


def luminance(c):
    """Relative luminance, as the contrast rule for text measures it."""
    def lin(v):
        return v / 12.92 if v <= 0.04045 else ((v + 0.055) / 1.055) ** 2.4
    r, g, b = (lin(v) for v in _rgb(c))
    return 0.2126 * r + 0.7152 * g + 0.0722 * b


def contrast(a, b):
    la, lb = sorted((luminance(a), luminance(b)), reverse=True)
    return (la + 0.05) / (lb + 0.05)


# Labels must read at 4.5 : 1; we aim a little above, so that rendering never drops one below.
LABEL_CONTRAST = 4.8


def deepen_until(colour, against, ratio=LABEL_CONTRAST):
    """The colour, darkened just enough to stand out from `against` at `ratio` (a light
    `against`, such as white, is assumed)."""
    h, l, s = colorsys.rgb_to_hls(*_rgb(colour))
    for step in range(0, 101):
        c = _hex(*colorsys.hls_to_rgb(h, l * (1 - step / 100), s))
        if contrast(c, against) >= ratio:
            return c
    return INK


def hsl(h, s, l):
    return _hex(*colorsys.hls_to_rgb((h % 360) / 360, l, s))


# ---------------------------------------------------------------------------------------------
# Documents and definitions


class Defs:
    """Collects gradient and filter definitions of one document under unique ids."""

    def __init__(self):
        self.items = []
        self.count = 0

    def _id(self, prefix):
        self.count += 1
        return f"{prefix}{self.count}"

    def lin(self, stops, x1=0, y1=0, x2=0, y2=1, offsets=None):
        gid = self._id("l")
        body = "".join(_stop(o, c) for o, c in _stops(stops, offsets))
        self.items.append(
            f'<linearGradient id="{gid}" x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}">'
            f"{body}</linearGradient>"
        )
        return f"url(#{gid})"

    def rad(self, stops, cx=0.5, cy=0.5, r=0.5, fx=None, fy=None, offsets=None):
        gid = self._id("r")
        body = "".join(_stop(o, c) for o, c in _stops(stops, offsets))
        focus = ""
        if fx is not None:
            focus = f' fx="{f(fx)}" fy="{f(fy)}"'
        self.items.append(
            f'<radialGradient id="{gid}" cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}"{focus}>'
            f"{body}</radialGradient>"
        )
        return f"url(#{gid})"

    def sticker(self, border=2.5, shadow=2.5):
        """A white sticker edge and a soft drop shadow around whatever the group draws.

        It keeps small artwork readable on every background colour.
        """
        fid = self._id("s")
        self.items.append(
            f'<filter id="{fid}" x="-25%" y="-25%" width="150%" height="150%">'
            f'<feMorphology in="SourceAlpha" operator="dilate" radius="{f(border)}" result="d"/>'
            '<feFlood flood-color="#ffffff"/><feComposite in2="d" operator="in" result="w"/>'
            f'<feOffset in="d" dx="0" dy="{f(shadow)}" result="o"/>'
            f'<feFlood flood-color="{INK}" flood-opacity="0.28"/>'
            '<feComposite in2="o" operator="in" result="s"/>'
            '<feMerge><feMergeNode in="s"/><feMergeNode in="w"/>'
            '<feMergeNode in="SourceGraphic"/></feMerge></filter>'
        )
        return f"url(#{fid})"

    def shadow(self, dy=3, blur=2.5, opacity=0.3):
        fid = self._id("h")
        self.items.append(
            f'<filter id="{fid}" x="-20%" y="-20%" width="140%" height="150%">'
            f'<feGaussianBlur in="SourceAlpha" stdDeviation="{f(blur)}"/>'
            f'<feOffset dx="0" dy="{f(dy)}" result="b"/>'
            f'<feFlood flood-color="{INK}" flood-opacity="{f(opacity)}"/>'
            '<feComposite in2="b" operator="in" result="s"/>'
            '<feMerge><feMergeNode in="s"/><feMergeNode in="SourceGraphic"/></feMerge></filter>'
        )
        return f"url(#{fid})"

    def render(self):
        return "<defs>" + "".join(self.items) + "</defs>" if self.items else ""


def _stops(stops, offsets=None):
    """Evenly spread stops; a stop is "#rrggbb" or ("#rrggbb", opacity)."""
    n = len(stops)
    if offsets is None:
        offsets = [i / (n - 1) if n > 1 else 0 for i in range(n)]
    return list(zip(offsets, stops))


def _stop(offset, colour):
    if isinstance(colour, tuple):
        colour, opacity = colour
        return f'<stop offset="{f(offset)}" stop-color="{colour}" stop-opacity="{f(opacity)}"/>'
    return f'<stop offset="{f(offset)}" stop-color="{colour}"/>'


def document(width, height, body, defs=None, title=None):
    head = (
        '<?xml version="1.0" encoding="UTF-8"?>\n'
        f'<svg xmlns="http://www.w3.org/2000/svg" width="{f(width)}" height="{f(height)}" '
        f'viewBox="0 0 {f(width)} {f(height)}">\n'
    )
    t = f"<title>{title}</title>\n" if title else ""
    d = (defs.render() + "\n") if defs else ""
    return head + t + d + body + "\n</svg>\n"


# ---------------------------------------------------------------------------------------------
# Shapes


def attrs(**kw):
    out = []
    for k, v in kw.items():
        if v is None:
            continue
        k = k.rstrip("_").replace("_", "-")
        out.append(f'{k}="{f(v) if isinstance(v, (int, float)) else v}"')
    return " ".join(out)


def circle(cx, cy, r, **kw):
    return f'<circle cx="{f(cx)}" cy="{f(cy)}" r="{f(r)}" {attrs(**kw)}/>'


def ellipse(cx, cy, rx, ry, **kw):
    return f'<ellipse cx="{f(cx)}" cy="{f(cy)}" rx="{f(rx)}" ry="{f(ry)}" {attrs(**kw)}/>'


def rect(x, y, w, h, r=0, **kw):
    return (
        f'<rect x="{f(x)}" y="{f(y)}" width="{f(w)}" height="{f(h)}" rx="{f(r)}" ry="{f(r)}" '
        f"{attrs(**kw)}/>"
    )


def path(d, **kw):
    return f'<path d="{d}" {attrs(**kw)}/>'


def line(x1, y1, x2, y2, **kw):
    return f'<line x1="{f(x1)}" y1="{f(y1)}" x2="{f(x2)}" y2="{f(y2)}" {attrs(**kw)}/>'


def polygon(points, **kw):
    pts = " ".join(f"{f(x)},{f(y)}" for x, y in points)
    return f'<polygon points="{pts}" {attrs(**kw)}/>'


def group(body, transform=None, **kw):
    t = f' transform="{transform}"' if transform else ""
    a = attrs(**kw)
    return f"<g{t}{(' ' + a) if a else ''}>{body}</g>"


def text(x, y, s, size, fill=INK, family=FONT_SANS, weight="bold", anchor="middle", **kw):
    s = s.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")
    return (
        f'<text x="{f(x)}" y="{f(y)}" font-family="{family}" font-size="{f(size)}" '
        f'font-weight="{weight}" text-anchor="{anchor}" fill="{fill}" {attrs(**kw)}>{s}</text>'
    )


def arabic(x, y, s, size, fill=INK, **kw):
    return text(x, y, s, size, fill=fill, family=FONT_ARABIC, weight="bold", direction="rtl",
                **kw)


def star_points(cx, cy, r_out, r_in, n=5, rotation=-90):
    pts = []
    for i in range(2 * n):
        r = r_out if i % 2 == 0 else r_in
        a = math.radians(rotation + i * 180 / n)
        pts.append((cx + r * math.cos(a), cy + r * math.sin(a)))
    return pts


def rounded_star(cx, cy, r_out, r_in, n=5, rotation=-90, round_=0.35):
    """A star whose points are softly rounded: quadratic curves through the tips."""
    pts = star_points(cx, cy, r_out, r_in, n, rotation)
    m = len(pts)
    d = []
    for i in range(m):
        p0 = pts[i - 1]
        p1 = pts[i]
        p2 = pts[(i + 1) % m]
        a = (p1[0] + (p0[0] - p1[0]) * round_, p1[1] + (p0[1] - p1[1]) * round_)
        b = (p1[0] + (p2[0] - p1[0]) * round_, p1[1] + (p2[1] - p1[1]) * round_)
        d.append(("M" if i == 0 else "L") + f"{f(a[0])},{f(a[1])}")
        d.append(f"Q{f(p1[0])},{f(p1[1])} {f(b[0])},{f(b[1])}")
    return "".join(d) + "Z"


def sparkle(cx, cy, r, fill="#ffffff", opacity=1.0):
    """A four-pointed twinkle."""
    k = r * 0.22
    d = (
        f"M{f(cx)},{f(cy - r)} Q{f(cx + k)},{f(cy - k)} {f(cx + r)},{f(cy)} "
        f"Q{f(cx + k)},{f(cy + k)} {f(cx)},{f(cy + r)} Q{f(cx - k)},{f(cy + k)} {f(cx - r)},{f(cy)} "
        f"Q{f(cx - k)},{f(cy - k)} {f(cx)},{f(cy - r)}Z"
    )
    return path(d, fill=fill, opacity=opacity)


def heart_path(cx, cy, s):
    """A heart of about 2s wide, its centre at (cx, cy)."""
    return (
        f"M{f(cx)},{f(cy + s * 0.95)} "
        f"C{f(cx - s * 1.3)},{f(cy + s * 0.1)} {f(cx - s * 1.05)},{f(cy - s * 1.05)} "
        f"{f(cx)},{f(cy - s * 0.45)} "
        f"C{f(cx + s * 1.05)},{f(cy - s * 1.05)} {f(cx + s * 1.3)},{f(cy + s * 0.1)} "
        f"{f(cx)},{f(cy + s * 0.95)}Z"
    )


def face(cx, cy, s=1.0, blink=False, mouth="smile", cheeks="#ff8fa8", ink=INK):
    """A cute face: two eyes with a shine, a smile and rosy cheeks. s scales it (1 = ~24 wide)."""
    ex = 7 * s
    ey = cy - 2 * s
    out = []
    for side in (-1, 1):
        x = cx + side * ex
        if blink:
            out.append(
                path(f"M{f(x - 3.2 * s)},{f(ey)} Q{f(x)},{f(ey + 3 * s)} {f(x + 3.2 * s)},{f(ey)}",
                     fill="none", stroke=ink, stroke_width=f(1.8 * s), stroke_linecap="round")
            )
        else:
            out.append(ellipse(x, ey, 2.8 * s, 3.4 * s, fill=ink))
            out.append(circle(x + 1 * s, ey - 1.3 * s, 1.1 * s, fill="#ffffff"))
        if cheeks:
            out.append(ellipse(cx + side * (ex + 3.5 * s), cy + 3.5 * s, 3 * s, 2 * s,
                               fill=cheeks, opacity=0.55))
    my = cy + 4 * s
    if mouth == "smile":
        out.append(
            path(f"M{f(cx - 4 * s)},{f(my)} Q{f(cx)},{f(my + 4.5 * s)} {f(cx + 4 * s)},{f(my)}",
                 fill="none", stroke=ink, stroke_width=f(1.8 * s), stroke_linecap="round")
        )
    elif mouth == "open":
        out.append(
            path(f"M{f(cx - 4 * s)},{f(my)} Q{f(cx)},{f(my + 7 * s)} {f(cx + 4 * s)},{f(my)}Z",
                 fill="#c2305a", stroke=ink, stroke_width=f(1.4 * s), stroke_linejoin="round")
        )
    elif mouth == "o":
        out.append(ellipse(cx, my + 1.5 * s, 2.2 * s, 2.6 * s, fill="#c2305a", stroke=ink,
                           stroke_width=f(1.2 * s)))
    return "".join(out)


def shine(cx, cy, rx, ry, rotation=-35, opacity=0.55):
    return ellipse(cx, cy, rx, ry, fill="#ffffff", opacity=opacity,
                   transform=f"rotate({f(rotation)} {f(cx)} {f(cy)})")


# ---------------------------------------------------------------------------------------------
# Label twins

_SVG_NS = "http://www.w3.org/2000/svg"


def label_twin(document_text):
    """The twin of a picture that carries words: the same canvas, drawing only its <text>
    elements in their places (inside the transforms of the groups that hold them, without their
    fills, filters or opacities). The pack linter reads each word against the picture's own pixels
    around it, so every word must be drawn on a ground of its own picture."""
    import xml.etree.ElementTree as ET

    ET.register_namespace("", _SVG_NS)
    root = ET.fromstring(document_text.split("?>", 1)[1] if document_text.startswith("<?xml")
                         else document_text)
    texts = []

    def walk(node, transforms):
        for child in node:
            tag = child.tag.split("}")[-1]
            if tag == "text":
                body = ET.tostring(child, encoding="unicode")
                for t in reversed(transforms):
                    body = f'<g transform="{t}">{body}</g>'
                texts.append(body)
            elif tag == "g":
                t = child.get("transform")
                walk(child, transforms + ([t] if t else []))
            elif tag == "defs":
                continue
    walk(root, [])
    body = "".join(texts).replace(f' xmlns="{_SVG_NS}"', "").replace(f"ns0:", "")
    return document(float(root.get("width")), float(root.get("height")), body,
                    title="labels only")
