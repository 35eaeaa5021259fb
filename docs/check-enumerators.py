#!/usr/bin/env python3
"""Fails when an enumerator in Doxygen's XML output has no description.

Doxygen warns about every undocumented class, function, property, signal
and enumeration, but not about the enumerators (values) of an enumeration;
this closes that gap. Usage: check-enumerators.py XML_DIR
"""
import pathlib
import sys
import xml.etree.ElementTree as ElementTree


def has_text(element):
    return element is not None and ''.join(element.itertext()).strip() != ''


def undocumented_enumerators(xml_dir):
    for path in sorted(pathlib.Path(xml_dir).glob('*.xml')):
        if path.name == 'index.xml':
            continue
        root = ElementTree.parse(path).getroot()
        for enum in root.iter('memberdef'):
            if enum.get('kind') != 'enum' or enum.get('prot') not in (None, 'public'):
                continue
            scope = enum.findtext('qualifiedname') or enum.findtext('name')
            location = enum.find('location')
            where = '%s:%s' % (location.get('file'), location.get('line')) if location is not None else path.name
            for value in enum.findall('enumvalue'):
                if not (has_text(value.find('briefdescription')) or has_text(value.find('detaileddescription'))):
                    yield '%s: enumerator %s of %s is not documented.' % (where, value.findtext('name'), scope)


def main():
    if len(sys.argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    missing = sorted(set(undocumented_enumerators(sys.argv[1])))
    for line in missing:
        print(line, file=sys.stderr)
    return 1 if missing else 0


if __name__ == '__main__':
    sys.exit(main())
