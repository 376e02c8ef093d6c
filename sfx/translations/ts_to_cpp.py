#!/usr/bin/env python3
"""Writes the wizard's English texts as a C++ table.

    ts_to_cpp.py TS_FILE CPP_FILE

TS_FILE is a Qt Linguist translation file (lupdate keeps it in step with the
sources); CPP_FILE defines qor::EnglishTexts() (sfx/EnglishTexts.h) with one
row per finished translation. The table is compiled into every program that
speaks English, the static launcher included, so no translation file has to
be found or parsed at run time.
"""

import sys
import xml.etree.ElementTree as ElementTree


def literal(text):
    """text as a C++ string literal, UTF-8 like the sources."""
    out = []
    for char in text:
        if char in '"\\':
            out.append("\\" + char)
        elif ord(char) < 0x20 or ord(char) == 0x7F:
            out.append("\\%03o" % ord(char))
        else:
            out.append(char)
    return '"' + "".join(out) + '"'


def rows(ts_file):
    for context in ElementTree.parse(ts_file).getroot().iter("context"):
        name = context.findtext("name", "")
        for message in context.iter("message"):
            translation = message.find("translation")
            if translation is None or translation.get("type") in ("unfinished", "obsolete", "vanished"):
                continue
            if translation.text:
                yield name, message.findtext("source", ""), translation.text


def main(ts_file, cpp_file):
    lines = [
        "// Made from " + ts_file.rsplit("/", 1)[-1] + " by ts_to_cpp.py; edit the translation file instead.",
        '#include "sfx/EnglishTexts.h"',
        "",
        "namespace qor {",
        "",
        "namespace {",
        "",
        "constexpr TTranslatedText kTexts[] = {",
    ]
    for context, source, translation in rows(ts_file):
        lines.append("    {%s, %s, %s}," % (literal(context), literal(source), literal(translation)))
    lines += [
        "};",
        "",
        "}  // namespace",
        "",
        "std::span<const TTranslatedText> EnglishTexts() { return kTexts; }",
        "",
        "}  // namespace qor",
        "",
    ]
    with open(cpp_file, "w", encoding="utf-8") as out:
        out.write("\n".join(lines))


if __name__ == "__main__":
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    main(sys.argv[1], sys.argv[2])
