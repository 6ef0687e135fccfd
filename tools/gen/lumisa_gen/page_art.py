"""The browser page's own pictures (platform/web/site/), drawn in the pack's style."""

from .svg import INK, Defs, circle, document, group, path, rect, rounded_star, shine, sparkle


def _tablet(d, x, y, w, h, screen):
    """A tablet of w x h at (x, y): a rounded indigo body, a light screen and a home dot."""
    edge = min(w, h) * 0.09
    body = rect(x, y, w, h, min(w, h) * 0.14, fill=d.lin(["#4a3f8f", INK]))
    inner = rect(x + edge, y + edge, w - 2 * edge, h - 2 * edge, min(w, h) * 0.06, fill=screen)
    if w > h:
        dot = circle(x + w - edge / 2, y + h / 2, edge * 0.22, fill="#8f86c9")
    else:
        dot = circle(x + w / 2, y + h - edge / 2, edge * 0.22, fill="#8f86c9")
    return body + inner + dot


def turn_tablet():
    """Shown over the page while the tablet is held upright: a tablet standing up, a bright arrow
    turning it a quarter to the right, and the same tablet lying on its side with the app's
    rainbow sky on its screen. No words, so it reads in every language."""
    d = Defs()
    sky = d.lin(["#59c8ff", "#b8ecff"])
    faint = d.lin([("#ffffff", 0.35), ("#ffffff", 0.18)])
    upright = group(_tablet(d, 28, 46, 92, 146, faint), opacity=0.55)
    lying = _tablet(d, 120, 150, 156, 100, sky)
    # The rainbow and a star on the lying tablet's screen: the app itself, waiting.
    bands = "".join(
        path(f"M{150 + i * 7},{236} a{48 - i * 7},{48 - i * 7} 0 0 1 {2 * (48 - i * 7)},0",
             fill="none", stroke=c, stroke_width=6, stroke_linecap="round")
        for i, c in enumerate(["#ff6b6b", "#ffb347", "#ffe066", "#6bd68a"]))
    star = path(rounded_star(248, 178, 12, 5.5), fill="#ffd23f", stroke=INK, stroke_width=1.2)
    arrow_colour = d.lin(["#ff9a3c", "#ff5e7e"], x2=1, y2=0)
    arrow = (path("M88,36 C150,4 228,38 238,118", fill="none", stroke=arrow_colour,
                  stroke_width=14, stroke_linecap="round")
             + path("M214,110 L240,146 L262,106 Z", fill="#ff5e7e", stroke="#ff5e7e",
                    stroke_width=6, stroke_linejoin="round"))
    body = (group(upright + lying + bands + star + shine(146, 166, 10, 5), filter=d.sticker(3, 3))
            + group(arrow, filter=d.sticker(3, 3))
            + sparkle(40, 236, 9) + sparkle(282, 40, 11) + sparkle(22, 22, 6))
    return document(300, 270, body, d, title="Turn the tablet on its side")


def all_page_art():
    """(path under platform/web/site, content) of every picture of the page."""
    return [("turn.svg", turn_tablet())]
