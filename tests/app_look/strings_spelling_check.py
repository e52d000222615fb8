"""The spelling of the program's texts: the string table, our catalogue of Qt's texts and the texts that the
widget code shows (labels, buttons, menus, accessible names, messages), each checked with hunspell's dictionary of
its language (European Portuguese, or English for the program's English texts). A word that neither dictionary
knows must be in program-words.txt beside this script, which lists, by section, the program's older spelling, the
texts that have always stood so in the program and are kept exactly, and names, units and abbreviations.
Usage: strings_spelling_check.py SOURCE_FOLDER [--list]  (--list prints each unknown word with the text it came from)"""
import os
import re
import subprocess
import sys
import tempfile
import xml.etree.ElementTree as ElementTree

source = os.path.abspath(sys.argv[1])
listing = '--list' in sys.argv[2:]
here = os.path.dirname(os.path.abspath(__file__))

# Folders whose code puts texts in front of the user (or in the messages and files the program writes).
TEXT_FOLDERS = ['app/ui', 'forms/ui', 'strategies/ui', 'machining/ui', 'io/ui', 'view2d', 'view3d/ui', 'util/ui',
              'platform/widgets', 'drawing', 'app', 'machining', 'strategies', 'io', 'util', 'scripting',
              'luabindings', 'forms']
LITERAL = re.compile(r'"((?:[^"\\\n]|\\.)*)"')


def table_texts():
    with open(os.path.join(source, 'resources', 'strings.tsv'), encoding='utf-8') as f:
        for line in f:
            number, tab, text = line.rstrip('\n').partition('\t')
            if tab and number.isdigit():
                yield 'string %s' % number, text


def catalogue_texts():
    folder = os.path.join(source, 'resources', 'translations')
    for name in sorted(os.listdir(folder)):
        if name.endswith('.ts'):
            for message in ElementTree.parse(os.path.join(folder, name)).iter('message'):
                text = message.findtext('translation') or ''
                yield '%s: %s' % (name, message.findtext('source')), text


def is_text(literal):
    """A literal that reads as words rather than a key, a class, a file, a format or a style sheet."""
    if '{' in literal or '::' in literal:
        return False
    if re.search(r'[^\x00-\x7f]', literal):
        return True
    if ' ' in literal.strip():
        return not re.fullmatch(r'[\w%.:/\\ -]*[_/\\][\w%.:/\\ -]*', literal)
    return bool(re.fullmatch(r'&?[A-Z][a-z]+[.:]*', literal))


def code_texts():
    for folder in TEXT_FOLDERS:
        top = os.path.join(source, folder)
        for name in sorted(os.listdir(top)):
            if not name.endswith(('.cpp', '.h')):
                continue
            with open(os.path.join(top, name), encoding='utf-8') as f:
                code = f.read()
            # Comments say nothing to the user.
            code = re.sub(r'//[^\n]*|^#include[^\n]*|/\*.*?\*/', '', code, flags=re.M | re.S)
            for match in LITERAL.finditer(code):
                literal = match.group(1)
                if is_text(literal):
                    yield '%s/%s' % (folder, name), literal


def words(text):
    text = re.sub(r'<[^>]*>', ' ', text)
    text = re.sub(r'\\[nrt]', ' ', text)
    text = re.sub(r'%(?:\d+|[-+#0]*\d*(?:\.\d+)?(?:ll|l|h)?[diouxXeEfgGsc%])', ' ', text)
    text = re.sub(r'\t.*', ' ', text)  # a menu text's shortcut
    text = text.replace('&&', ' ').replace('&', '')
    for token in re.findall(r"[^\W\d_]+(?:[-'][^\W\d_]+)*", text):
        # Names of the code (a capital after the first letter of a mixed-case word) and one- or two-letter
        # tokens (axes, units, icon letters) are not words.
        if len(token) > 2 and not re.search(r'.[A-Z]', token) or token.isupper() and len(token) > 2:
            yield token


def read_accepted():
    accepted = []
    with open(os.path.join(here, 'program-words.txt'), encoding='utf-8') as f:
        for line in f:
            line = line.split('#', 1)[0].strip()
            accepted.extend(line.split())
    return accepted


def unknown(dictionary, personal, tokens):
    run = subprocess.run(['hunspell', '-d', dictionary, '-p', personal, '-l'], input='\n'.join(tokens),
                         capture_output=True, text=True)
    if run.returncode != 0:
        sys.exit('hunspell failed: ' + run.stderr.strip())
    return set(run.stdout.split())


texts = list(table_texts()) + list(catalogue_texts()) + list(code_texts())
with tempfile.NamedTemporaryFile('w', suffix='.dic', encoding='utf-8', delete=False) as personal:
    personal.write('\n'.join(read_accepted()) + '\n')
try:
    everything = sorted({w for _, text in texts for w in words(text)})
    not_portuguese = unknown('pt_PT', personal.name, everything)
    not_english = unknown('en_US', personal.name, everything)
finally:
    os.unlink(personal.name)

failures = {}
for where, text in texts:
    tokens = list(words(text))
    if not tokens:
        continue
    pt = [w for w in tokens if w in not_portuguese]
    en = [w for w in tokens if w in not_english]
    # A text is in the language whose dictionary knows more of its words.
    for word in (en if len(en) < len(pt) else pt):
        failures.setdefault(word, []).append('%s: %s' % (where, text[:90]))

for word in sorted(failures):
    print('FAIL: "%s" is in neither dictionary nor program-words.txt%s' %
          (word, ''.join('\n    ' + w for w in failures[word][:3 if listing else 1])))
print('%d texts checked' % len(texts))
sys.exit(1 if failures else 0)
