#!/usr/bin/env python3
"""Writes the reference pages of the QML types from Doxygen's XML output.

The QML elements are C++ classes underneath, documented where they are
written; a QML user looks for them under the names QML gives them. This
reads the classes' properties, signals and enumerations from the XML of a
first Doxygen run (the C++ reference, in which an undocumented name already
fails) and writes one page per QML type in QML's terms: its import line, its
QML property types, its signal handlers and its enumerators as QML writes
them. The description of each member is the C++ one.

Each page starts from docs/qml/<Type>.md, which says what the type is for
and shows it in use; this script adds the members. It fails when a QML type
that the plug-ins register has no page, when a member that QML sees has no
description, and when an introduction is missing.

Usage: qml-pages.py XML_DIR SOURCE_DIR OUTPUT_DIR
"""
import pathlib
import re
import sys
import xml.etree.ElementTree as ElementTree

# What QML sees: each QML type, the module that offers it and the C++ name
# behind it. A value type has no element of its own; it is documented on the
# page of the element that hands it out. A type whose enumerators are those
# of library types (extension namespaces) names them in enum_compounds.
QML_TYPES = [
    {'name': 'Barcode', 'module': 'velmar.zebrant', 'compound': 'Zebrant::BarcodeQuickItem',
     'inherits': 'Item', 'enum_scope': 'Barcode', 'enum_compounds': ['Zebrant', 'Zebrant::Barcode']},
    {'name': 'VideoScanner', 'module': 'velmar.zebrant.scanner', 'compound': 'Zebrant::VideoScanner',
     'inherits': 'QtObject', 'enum_scope': 'VideoScanner',
     'value_types': [('scanResult', 'Zebrant::ScanResult')]},
    {'name': 'Format', 'module': 'velmar.zebrant.scanner', 'compound': 'Zebrant::Format',
     'namespace': True, 'enum_scope': 'Format'},
    {'name': 'ImageScanner', 'module': 'velmar.zebrant.scanner', 'compound': 'Zebrant::QuickImageScanner',
     'inherits': 'QtObject', 'enum_scope': 'ImageScanner', 'cpp_hidden': True},
    {'name': 'VideoOverlay', 'module': 'velmar.zebrant.scanner', 'compound': 'Zebrant::VideoOverlay',
     'inherits': 'QtObject', 'enum_scope': 'VideoOverlay', 'cpp_hidden': True},
]

# C++ types as QML names them. Enumerations and flags of the documented
# types are added from the XML.
QML_TYPE_NAMES = {
    'QVariant': 'var',
    'QJSValue': 'var',
    'QColor': 'color',
    'qreal': 'real',
    'double': 'real',
    'int': 'int',
    'bool': 'bool',
    'QString': 'string',
    'QSize': 'size',
    'QRect': 'rect',
    'QRectF': 'rect',
    'qint64': 'real',
    'QPolygon': 'list<point>',
    'QList< QPoint >': 'list<point>',
    'QByteArray': 'ArrayBuffer',
    'QVideoSink *': 'QVideoSink',
    'QObject *': 'QtObject',
    'QMatrix4x4': 'matrix4x4',
    'Zebrant::ScanResult': 'scanResult',
    'QList< Zebrant::ScanResult >': 'list<scanResult>',
}


class Failure(Exception):
    pass


def anchor(type_name, member):
    return 'qml-%s-%s' % (type_name, member)


def escape(text):
    text = text.replace('\\', '\\\\').replace('@', '\\@').replace('&', '&amp;')
    text = text.replace('<', '&lt;').replace('>', '&gt;')
    return text.replace('#', '\\#').replace('$', '\\$')


class Renderer:
    """Turns Doxygen's XML descriptions back into Doxygen's own markup."""

    def __init__(self, links):
        # refid -> (page anchor, QML name) for the members of QML types.
        self.links = links

    def children(self, element):
        out = [escape(element.text or '')]
        for child in element:
            out.append(self.element(child))
            out.append(escape(child.tail or ''))
        return ''.join(out)

    def element(self, e):
        tag = e.tag
        if tag == 'para':
            return self.children(e).strip() + '\n\n'
        if tag == 'ref':
            target = self.links.get(e.get('refid'))
            text = ''.join(e.itertext())
            if target:
                return '\\ref %s "%s"' % (target[0], target[1])
            # Qualified C++ names link themselves on the page.
            return escape(text)
        if tag == 'computeroutput':
            return '<tt>%s</tt>' % self.children(e)
        if tag == 'bold':
            return '<b>%s</b>' % self.children(e)
        if tag == 'emphasis':
            return '<em>%s</em>' % self.children(e)
        if tag == 'programlisting':
            lines = [self.code_line(line) for line in e.findall('codeline')]
            return '\n\\code\n%s\n\\endcode\n' % '\n'.join(lines)
        if tag == 'itemizedlist':
            return '<ul>%s</ul>\n' % ''.join('<li>%s</li>' % self.children(item).strip()
                                             for item in e.findall('listitem'))
        if tag == 'orderedlist':
            return '<ol>%s</ol>\n' % ''.join('<li>%s</li>' % self.children(item).strip()
                                             for item in e.findall('listitem'))
        if tag == 'simplesect':
            kind = e.get('kind')
            body = self.children(e).strip()
            if kind == 'see':
                return '\n\\sa %s\n\n' % body
            if kind == 'note':
                return '\n\\note %s\n\n' % body
            return '\n%s\n\n' % body
        if tag == 'ulink':
            return '<a href="%s">%s</a>' % (e.get('url'), self.children(e))
        if tag == 'linebreak':
            return '<br>'
        if tag in ('parameterlist', 'anchor'):
            return ''
        if tag == 'ndash':
            return '&ndash;'
        if tag == 'mdash':
            return '&mdash;'
        if tag == 'nonbreakablespace':
            return '&nbsp;'
        if tag == 'sp':
            return ' '
        return self.children(e)

    def code_line(self, line):
        parts = []
        for node in line.iter():
            if node is line:
                continue
            if node.tag == 'sp':
                parts.append(' ')
            elif node.tag in ('highlight', 'ref'):
                parts.append(node.text or '')
            if node.tail and node.tag != 'highlight':
                parts.append(node.tail)
        return ''.join(parts)

    def description(self, member):
        text = ''
        for name in ('briefdescription', 'detaileddescription'):
            part = member.find(name)
            if part is not None:
                text += self.children(part)
        return re.sub(r'\n{3,}', '\n\n', text).strip()


def load_compounds(xml_dir):
    index = ElementTree.parse(xml_dir / 'index.xml').getroot()
    compounds = {}
    for compound in index.findall('compound'):
        compounds[compound.findtext('name')] = xml_dir / ('%s.xml' % compound.get('refid'))
    return compounds


def compound_definition(compounds, name):
    if name not in compounds:
        raise Failure('%s is not in the C++ reference' % name)
    return ElementTree.parse(compounds[name]).getroot().find('compounddef')


def members(definition, kinds):
    for section in definition.findall('sectiondef'):
        for member in section.findall('memberdef'):
            if member.get('kind') in kinds and member.get('prot', 'public') == 'public':
                yield member


def plain(element):
    return re.sub(r'\s+', ' ', ''.join(element.itertext())).strip() if element is not None else ''


def qml_type_name(cpp_type, enum_names):
    cpp_type = cpp_type.replace('const ', '').replace(' &', '').strip()
    if cpp_type in QML_TYPE_NAMES:
        return QML_TYPE_NAMES[cpp_type]
    short = cpp_type.split('::')[-1]
    if short in enum_names:
        return enum_names[short]
    raise Failure('no QML name for the C++ type %s' % cpp_type)


def has_description(member):
    return plain(member.find('briefdescription')) != '' or plain(member.find('detaileddescription')) != ''


def located(member):
    location = member.find('location')
    if location is None:
        return member.findtext('name')
    return '%s:%s' % (location.get('file'), location.get('line'))


class Page:
    def __init__(self, qml_type, definition, value_types, renderer, enum_names, values, enum_definitions):
        self.qml_type = qml_type
        self.values = values
        self.definition = definition
        self.enum_definitions = enum_definitions
        self.value_types = value_types
        self.renderer = renderer
        self.enum_names = enum_names
        self.lines = []

    def require_description(self, member, what):
        if not has_description(member):
            raise Failure('%s: the %s %s of the QML type %s is not documented'
                          % (located(member), what, member.findtext('name'), self.qml_type['name']))

    def property_entries(self, owner, definition):
        for member in members(definition, {'property'}):
            self.require_description(member, 'property')
            name = member.findtext('name')
            qml_type = qml_type_name(plain(member.find('type')), self.enum_names)
            read_only = member.get('writable') != 'yes'
            self.lines.append('\\anchor %s' % anchor(owner, name))
            self.lines.append('<h3>%s : %s%s</h3>\n' % (name, escape(qml_type),
                                                       ' <small>(read-only)</small>' if read_only else ''))
            self.lines.append(self.renderer.description(member) + '\n')

    def signal_section(self):
        entries = list(members(self.definition, {'signal'}))
        if not entries:
            return
        self.lines.append('\\section %s Signals\n' % anchor(self.qml_type['name'], 'signals'))
        for member in entries:
            self.require_description(member, 'signal')
            name = member.findtext('name')
            params = []
            for param in member.findall('param'):
                params.append('%s %s' % (qml_type_name(plain(param.find('type')), self.enum_names),
                                         param.findtext('declname')))
            handler = 'on' + name[0].upper() + name[1:]
            self.lines.append('\\anchor %s' % anchor(self.qml_type['name'], name))
            self.lines.append('<h3>%s(%s)</h3>\n' % (name, escape(', '.join(params))))
            self.lines.append('Handler: <tt>%s</tt>%s.\n' % (
                handler, ', with the argument <tt>%s</tt>' % member.find('param').findtext('declname')
                if params else ''))
            self.lines.append(self.renderer.description(member) + '\n')

    def enum_members(self, kinds):
        for index, definition in enumerate(self.enum_definitions):
            yield from members(definition, kinds if index == 0 else kinds & {'enum'})

    def enum_section(self):
        enums = list(self.enum_members({'enum'}))
        flags = [m for m in self.enum_members({'typedef'}) if plain(m.find('type')).startswith('QFlags')]
        if not enums:
            return
        scope = self.qml_type['enum_scope']
        self.lines.append('\\section %s Enumerations\n' % anchor(self.qml_type['name'], 'enumerations'))
        for enum in enums:
            self.require_description(enum, 'enumeration')
            name = enum.findtext('name')
            self.lines.append('\\anchor %s' % anchor(self.qml_type['name'], name))
            self.lines.append('<h3>%s.%s</h3>\n' % (scope, name))
            self.lines.append(self.renderer.description(enum) + '\n')
            self.lines.append('<table class="fieldtable">')
            self.lines.append('<tr><th>QML</th><th>Value</th><th>Meaning</th></tr>')
            for value in enum.findall('enumvalue'):
                if not has_description(value):
                    raise Failure('%s: the enumerator %s of the QML type %s is not documented'
                                  % (located(enum), value.findtext('name'), self.qml_type['name']))
                initializer = self.values.get(value.get('id'), '')
                self.lines.append('<tr><td><tt>%s.%s</tt></td><td><tt>%s</tt></td><td>%s</td></tr>' % (
                    scope, value.findtext('name'), escape(initializer),
                    self.renderer.description(value).replace('\n\n', ' ')))
            self.lines.append('</table>\n')
        for flag in flags:
            self.require_description(flag, 'flag type')
            name = flag.findtext('name')
            self.lines.append('\\anchor %s' % anchor(self.qml_type['name'], name))
            self.lines.append('<h3>%s.%s</h3>\n' % (scope, name))
            self.lines.append(self.renderer.description(flag) + '\n')
            self.lines.append('In QML a %s value is a number: its enumerators combined with '
                              'the bitwise or operator, <tt>|</tt>.\n' % name)

    def write(self, introduction):
        qml_type = self.qml_type
        name = qml_type['name']
        self.lines.append('%s {#qml-%s}' % ('%s QML type' % name if not qml_type.get('namespace')
                                            else '%s QML enumerations' % name, name))
        self.lines.append('=' * 40 + '\n')
        self.lines.append('<table class="fieldtable">')
        self.lines.append('<tr><td>Import</td><td><tt>import %s</tt> (or <tt>import %s 1.0</tt>)</td></tr>'
                          % (qml_type['module'], qml_type['module']))
        if qml_type.get('inherits'):
            self.lines.append('<tr><td>Inherits</td><td><tt>%s</tt></td></tr>' % qml_type['inherits'])
        else:
            self.lines.append('<tr><td>Kind</td><td>enumerations only; nothing to instantiate</td></tr>')
        self.lines.append('<tr><td>C++</td><td>%s</td></tr>' % (
            qml_type['compound'] if not qml_type.get('cpp_hidden') else '<tt>%s</tt> (inside the plug-in)'
            % qml_type['compound']))
        self.lines.append('</table>\n')
        self.lines.append(introduction.strip() + '\n')
        self.lines.append('\\section %s Members\n' % anchor(name, 'members'))
        summary = []
        for kind, label in (('property', 'Properties'), ('signal', 'Signals'), ('enum', 'Enumerations')):
            found = self.enum_members({kind}) if kind == 'enum' else members(self.definition, {kind})
            names = [m.findtext('name') for m in found]
            if names:
                summary.append('<li>%s: %s</li>' % (label, ', '.join(
                    '\\ref %s "%s"' % (anchor(name, n), n) for n in names)))
        self.lines.append('<ul>%s</ul>\n' % ''.join(summary))
        if list(members(self.definition, {'property'})):
            self.lines.append('\\section %s Properties\n' % anchor(name, 'properties'))
            self.property_entries(name, self.definition)
        self.signal_section()
        self.enum_section()
        for value_name, definition in self.value_types:
            self.lines.append('\\section %s The %s value type\n' % (anchor(name, value_name), value_name))
            self.lines.append(
                'A <tt>%s</tt> is a value: reading one of its properties in QML gives its C++ '
                'counterpart in Zebrant::ScanResult. All are read-only.\n' % value_name)
            self.property_entries(value_name, definition)
        return '\n'.join(self.lines) + '\n'


def enumerator_values(compounds):
    """The number of every enumerator, by its XML id: QML shows numbers, and
    the C++ initializers name other enumerators."""
    by_name = {}
    pending = []
    for path in set(compounds.values()):
        root = ElementTree.parse(path).getroot()
        for enum in root.iter('memberdef'):
            if enum.get('kind') != 'enum':
                continue
            scope = (enum.findtext('qualifiedname') or '').rsplit('::', 1)[0]
            pending.append((scope, [(v.get('id'), v.findtext('name'), plain(v.find('initializer')).lstrip('=').strip())
                                    for v in enum.findall('enumvalue')]))
    values = {}
    for _ in range(4):
        for scope, enumerators in pending:
            previous = -1
            for ident, name, initializer in enumerators:
                number = None
                if not initializer:
                    number = previous + 1 if previous is not None else None
                else:
                    try:
                        number = int(initializer, 0)
                    except ValueError:
                        parts = scope.split('::')
                        for depth in range(len(parts), -1, -1):
                            candidate = '::'.join(parts[:depth] + [initializer])
                            if candidate in by_name:
                                number = by_name[candidate]
                                break
                if number is not None:
                    by_name['%s::%s' % (scope, name)] = number
                    values[ident] = number
                previous = number
    return {ident: ('0x%x' % number if number >= 256 else str(number)) for ident, number in values.items()}


def registered_names(source_dir):
    names = set()
    for header in sorted((source_dir / 'qml').glob('*/*.h')):
        names.update(re.findall(r'^\s*QML_NAMED_ELEMENT\((\w+)\)', header.read_text(), re.MULTILINE))
    return names


def main():
    if len(sys.argv) != 4:
        print(__doc__, file=sys.stderr)
        return 2
    xml_dir, source_dir, output_dir = (pathlib.Path(arg) for arg in sys.argv[1:])
    output_dir.mkdir(parents=True, exist_ok=True)
    try:
        missing = registered_names(source_dir) - {qml_type['name'] for qml_type in QML_TYPES}
        if missing:
            raise Failure('the QML types %s have no reference page' % ', '.join(sorted(missing)))
        compounds = load_compounds(xml_dir)
        definitions = {qml_type['name']: compound_definition(compounds, qml_type['compound']) for qml_type in QML_TYPES}
        enum_definitions = {qml_type['name']: [definitions[qml_type['name']]]
                            + [compound_definition(compounds, compound)
                               for compound in qml_type.get('enum_compounds', [])]
                            for qml_type in QML_TYPES}
        links = {}
        enum_names = {}
        for qml_type in QML_TYPES:
            for member in members(definitions[qml_type['name']], {'property', 'signal'}):
                name = member.findtext('name')
                links[member.get('id')] = (anchor(qml_type['name'], name), name)
            for index, definition in enumerate(enum_definitions[qml_type['name']]):
                # Flag types are the element's own; a library type lends only its enumerations.
                for member in members(definition, {'enum', 'typedef'} if index == 0 else {'enum'}):
                    name = member.findtext('name')
                    links[member.get('id')] = (anchor(qml_type['name'], name), name)
                    enum_names[name] = '%s.%s' % (qml_type['enum_scope'], name)
            for value_name, compound in qml_type.get('value_types', []):
                for member in members(compound_definition(compounds, compound), {'property'}):
                    links[member.get('id')] = (anchor(value_name, member.findtext('name')),
                                               '%s.%s' % (value_name, member.findtext('name')))
        renderer = Renderer(links)
        values = enumerator_values(compounds)
        for qml_type in QML_TYPES:
            introduction_file = source_dir / 'docs' / 'qml' / ('%s.md' % qml_type['name'])
            if not introduction_file.exists():
                raise Failure('%s is missing' % introduction_file)
            value_types = [(value_name, compound_definition(compounds, compound))
                           for value_name, compound in qml_type.get('value_types', [])]
            page = Page(qml_type, definitions[qml_type['name']], value_types, renderer, enum_names, values,
                        enum_definitions[qml_type['name']])
            text = page.write(introduction_file.read_text())
            (output_dir / ('qml-%s.md' % qml_type['name'])).write_text(text)
    except Failure as failure:
        print('qml-pages.py: %s' % failure, file=sys.stderr)
        return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
