#!/usr/bin/env python3
"""Writes the English singular and plural of every "%n" message into the English
translation, after `cmake --build build --target vtc_lupdate` has added new messages.
Other languages are translated with Qt Linguist as usual."""

import re
import sys
import xml.etree.ElementTree as ET

FORMS = {
    "Convert %n file(s)": ("Convert %n file", "Convert %n files"),
    "%1 of %n finished (%2%)": ("%1 of %n finished (%2%)", "%1 of %n finished (%2%)"),
    "Converting %1 and %n more — %2": ("Converting %1 and %n more — %2", "Converting %1 and %n more — %2"),
    "%n file(s) ready to convert.": ("%n file ready to convert.", "%n files ready to convert."),
    "%n file(s), %1 selected": ("%n file, %1 selected", "%n files, %1 selected"),
    "%n file(s)": ("%n file", "%n files"),
    "%n sample(s) clipped": ("%n sample clipped", "%n samples clipped"),
    "%n channel(s)": ("%n channel", "%n channels"),
    "%1 converted (%n with warnings)": ("%1 converted (%n with warnings)", "%1 converted (%n with warnings)"),
    "%n output file(s) already exist": ("An output file already exists", "%n output files already exist"),
    "%n output name(s) taken by another file": ("An output name is taken by another file",
                                                "%n output names are taken by other files"),
    "%n file(s) already in the list.": ("%n file was already in the list.", "%n files were already in the list."),
}

path = sys.argv[1]
tree = ET.parse(path)
missing = []
for message in tree.iter("message"):
    if message.get("numerus") != "yes":
        continue
    source = message.find("source").text
    if source not in FORMS:
        missing.append(source)
        continue
    translation = message.find("translation")
    for child in list(translation):
        translation.remove(child)
    translation.attrib.pop("type", None)
    translation.text = None
    for form in FORMS[source]:
        ET.SubElement(translation, "numerusform").text = form
tree.write(path, encoding="utf-8", xml_declaration=True)
if missing:
    sys.exit("no English forms for: " + "; ".join(missing))
