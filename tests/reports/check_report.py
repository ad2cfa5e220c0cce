#!/usr/bin/env python3
"""Checks the HTML pages of a report folder: every page parses with balanced elements, declares
UTF-8, every link and image map area leads to an existing file and anchor, every usemap names a
map of its page, every image exists, and each name given after the folder shows as written in the
text of some page. Prints one line per fault; exits 1 when there is any."""
import html.parser
import os
import sys
import urllib.parse

VOID = {"area", "base", "br", "col", "embed", "hr", "img", "input", "link", "meta", "param", "source",
        "track", "wbr"}


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__(convert_charrefs=True)
        self.stack, self.errors, self.anchors, self.links = [], [], set(), []
        self.maps, self.usemaps, self.images, self.text = set(), [], [], []
        self.utf8 = False

    def handle_starttag(self, tag, attrs):
        a = {k: (v or "") for k, v in attrs}
        if tag == "meta" and "charset=utf-8" in a.get("content", "").lower():
            self.utf8 = True
        if tag == "a" and "name" in a:
            self.anchors.add(a["name"])
        if "id" in a:
            self.anchors.add(a["id"])
        if tag in ("a", "area") and "href" in a:
            self.links.append((a["href"], self.getpos()))
        if tag == "map":
            self.maps.add(a.get("name", ""))
        if tag == "img":
            self.images.append(a.get("src", ""))
            if "usemap" in a:
                self.usemaps.append(a["usemap"])
        if tag == "area" and "alt" in a:
            self.text.append(a["alt"])
        if tag not in VOID:
            self.stack.append((tag, self.getpos()))

    def handle_startendtag(self, tag, attrs):
        self.handle_starttag(tag, attrs)
        if tag not in VOID:
            self.stack.pop()

    def handle_endtag(self, tag):
        if tag in VOID:
            return
        if not self.stack or self.stack[-1][0] != tag:
            open_tag = self.stack[-1] if self.stack else None
            self.errors.append(f"line {self.getpos()[0]}: </{tag}> closes {open_tag}")
            return
        self.stack.pop()

    def handle_data(self, data):
        self.text.append(data)


def main():
    folder, names = sys.argv[1], sys.argv[2:]
    pages, faults = {}, []
    for file in sorted(os.listdir(folder)):
        if file.endswith(".html"):
            p = Page()
            with open(os.path.join(folder, file), encoding="utf-8") as f:
                p.feed(f.read())
            p.close()
            pages[file] = p
            faults += [f"{file}: {e}" for e in p.errors]
            if p.stack:
                faults.append(f"{file}: unclosed {p.stack}")
            if not p.utf8:
                faults.append(f"{file}: no UTF-8 declaration")
    for file, p in pages.items():
        for href, pos in p.links:
            target, _, fragment = href.partition("#")
            target = target or file
            if "://" in target or target not in pages:
                faults.append(f"{file}:{pos[0]}: link to missing page {href!r}")
                continue
            if fragment and fragment not in pages[target].anchors and \
                    urllib.parse.unquote(fragment) not in pages[target].anchors:
                faults.append(f"{file}:{pos[0]}: link to missing anchor {href!r}")
        for usemap in p.usemaps:
            if usemap.lstrip("#") not in p.maps:
                faults.append(f"{file}: usemap {usemap!r} names no map")
        for image in p.images:
            if not os.path.exists(os.path.join(folder, image)):
                faults.append(f"{file}: missing image {image!r}")
    text = "\n".join("".join(p.text) for p in pages.values())
    for name in names:
        if name not in text:
            faults.append(f"name not shown as written: {name!r}")
    for fault in faults:
        print(fault)
    print(f"{len(pages)} pages, {sum(len(p.links) for p in pages.values())} links, {len(faults)} faults")
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
