#!/usr/bin/env python3
"""Rewrites the translation tables in one clean form: one <message> per source text, in the
order the texts first appear. Branches that add texts at the same place merge by union, which
can leave a text twice or two messages run together; this puts the tables right again."""
import html
import re
import sys
from pathlib import Path

root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
pair = re.compile(r'<source>(.*?)</source>\s*<translation[^>]*>(.*?)</translation>', re.S)
for table in sorted((root / 'resources' / 'translations').glob('korvel_*.ts')):
    text = table.read_text(encoding='utf-8')
    language = re.search(r'<TS [^>]*language="([^"]+)"', text).group(1)
    seen = {}
    for source, translation in pair.findall(text):
        seen.setdefault(source, translation)
    out = ['<?xml version="1.0" encoding="utf-8"?>', '<!DOCTYPE TS>',
           f'<TS version="2.1" language="{language}" sourcelanguage="zh_CN">', '<context>',
           '    <name>Korvel</name>']
    for source, translation in seen.items():
        out += ['    <message>', f'        <source>{source}</source>',
                f'        <translation>{translation}</translation>', '    </message>']
    out += ['</context>', '</TS>', '']
    table.write_text('\n'.join(out), encoding='utf-8')
    print(f'{table.name}: {len(seen)} texts')
