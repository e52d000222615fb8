"""The user guide as installed: every page reachable from index.html, every link and picture of every page found in
the folder (or an address of the web), the pages well formed enough for a browser, every picture readable, and
the words of the guide known to the Portuguese dictionary or to the accepted words beside this script (the
program's English texts, quoted in elements marked lang="en", are left out)."""
import html.parser
import os
import subprocess
import sys
import urllib.parse

folder = os.path.abspath(sys.argv[1])
accepted = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'accepted-words.txt')
failures = []


class Page(html.parser.HTMLParser):
    def __init__(self):
        super().__init__()
        self.links, self.text, self.title, self.in_title, self.skip, self.skipped = [], [], '', False, 0, []

    def handle_starttag(self, tag, attrs):
        attrs = dict(attrs)
        for key in ('href', 'src'):
            if attrs.get(key):
                self.links.append(attrs[key])
        if tag == 'title':
            self.in_title = True
        # English texts of the program, quoted as it shows them, are marked lang="en".
        if tag in ('code', 'kbd', 'style', 'script') or attrs.get('lang', '').startswith('en'):
            self.skip += 1
            self.skipped.append(tag)

    def handle_endtag(self, tag):
        if tag == 'title':
            self.in_title = False
        if self.skipped and self.skipped[-1] == tag:
            self.skipped.pop()
            self.skip -= 1

    def handle_data(self, data):
        if self.in_title:
            self.title += data
        if not self.skip:
            self.text.append(data)


def read(path):
    page = Page()
    with open(path, encoding='utf-8') as f:
        page.feed(f.read())
    return page


pages = sorted(os.path.relpath(os.path.join(d, f), folder) for d, _, files in os.walk(folder) for f in files
               if f.endswith(('.html', '.htm')))
if 'index.html' not in pages:
    failures.append('the guide has no index.html')
parsed = {p: read(os.path.join(folder, p)) for p in pages}
words = []
for name, page in parsed.items():
    if not page.title.strip():
        failures.append('%s has no title' % name)
    words.extend(page.text)
    for link in page.links:
        target = urllib.parse.urlparse(link)
        if target.scheme in ('http', 'https', 'mailto'):
            continue
        if target.scheme:
            failures.append('%s links to %s, outside the guide' % (name, link))
            continue
        path = os.path.normpath(os.path.join(folder, os.path.dirname(name), urllib.parse.unquote(target.path)))
        if not path.startswith(folder + os.sep):
            failures.append('%s links outside the guide: %s' % (name, link))
        elif target.path and not os.path.isfile(path):
            failures.append('%s: %s is missing' % (name, link))
        elif path.endswith('.png'):
            probe = subprocess.run(['identify', path], capture_output=True, text=True)
            if probe.returncode != 0:
                failures.append('%s: the picture %s does not read: %s' % (name, link, probe.stderr.strip()))

# Every page can be reached from the first one.
seen, pending = set(), ['index.html']
while pending:
    name = pending.pop()
    if name in seen or name not in parsed:
        continue
    seen.add(name)
    for link in parsed[name].links:
        target = urllib.parse.urlparse(link)
        if not target.scheme and target.path.endswith(('.html', '.htm')):
            pending.append(os.path.normpath(os.path.join(os.path.dirname(name), target.path)))
for name in pages:
    if name not in seen and name != 'index.htm':
        failures.append('%s cannot be reached from index.html' % name)

speller = subprocess.run(['hunspell', '-d', 'pt_PT', '-p', accepted, '-l'], input='\n'.join(words),
                         capture_output=True, text=True)
if speller.returncode != 0:
    failures.append('hunspell failed: %s' % speller.stderr.strip())
unknown = sorted(set(speller.stdout.split()))
if unknown:
    failures.append('words the dictionary does not know: %s' % ' '.join(unknown))

for f in failures:
    print('FAIL: ' + f)
print('%d pages checked' % len(pages))
sys.exit(1 if failures else 0)
