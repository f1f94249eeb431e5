#!/usr/bin/env python3
"""Prints what both console families hold of a show text, the same way for
both dialects: per cue its list, number, text, times, and the levels of its
channels, scrollers and spot parameters by part; the patch; the devices.
Two exports of one show in the two dialects give the same digest."""
import re
import sys


def number(token):
    return int(token) if token.isdigit() else token


def seconds(token):
    """A time as tenths of a second, from 1:30.5 or 90.5."""
    total = 0.0
    for part in token.split(':'):
        total = total * 60 + float(part)
    return round(total * 10)


def digest(path):
    text = open(path, 'rb').read().decode('latin-1').replace('\r\n', '\n')
    out = []
    cue = None
    part = 0
    qlist = 1
    library = False
    for raw in text.split('\n'):
        tokens = [t for t in re.split(r'[ \t\b,/<>=@]+', raw) if t]
        if not tokens:
            continue
        key = tokens[0].upper()[:10]
        args = tokens[1:]
        if key == '$QLIST':
            qlist = int(args[0])
        elif key == 'CUE':
            cue = 'cue %d/%s' % (qlist, args[0])
            part = 0
            library = False
        elif key in ('$LIB_P', '$LIB_G', '$LIB_C'):
            cue = 'lib %s %s' % (key[-1], args[0])
            library = True
            part = 0
        elif key == 'PART':
            part = int(args[0])
        elif cue is None:
            if key == 'PATCH':
                pairs = args[1:]
                for i in range(0, len(pairs) - 1, 3):
                    out.append('patch dimmer %d channel %d' % (int(pairs[i + 1]), int(pairs[i])))
            elif key == '$SCRL2CHAN':
                for i in range(0, len(args) - 1, 2):
                    out.append('scroller %d channel %d' % (int(args[i]), int(args[i + 1])))
            elif key == '$PATCHSCRL':
                step = 3 if any('@' in piece for piece in raw.split()[2:]) else 2
                pairs = args[1:]
                for i in range(0, len(pairs) - 1, step):
                    out.append('scroller %d dimmer %d' % (int(pairs[i]), int(pairs[i + 1])))
            elif key == 'SET' and args[0].upper() in ('CHANNELS', '$SCROLLERS', '$FRAMES'):
                out.append('set %s %s' % (args[0].upper(), int(args[1])))
        else:
            if key == 'TEXT' and not library:
                out.append('%s text %s' % (cue, raw.split(None, 1)[1].strip()))
            elif key in ('UP', 'DOWN'):
                out.append('%s %s %d %d' % (cue, key.lower(), seconds(args[0]), seconds(args[1])))
            elif key == '$$DELAY':
                out.append('%s delay %d' % (cue, seconds(args[0])))
            elif key == '$$PTIME':
                out.append('%s part %d time %d %d' % (cue, part, seconds(args[0]), seconds(args[1])))
            elif key in ('CHAN', '$$SCROLLER'):
                for i in range(0, len(args) - 1, 2):
                    out.append('%s part %d %s %d at %d' % (cue, part, key.lower(), int(args[i]), int(args[i + 1])))
            elif key == '$$SPOT':
                spot = int(args[0])
                pairs = args[1:]
                for i in range(0, len(pairs) - 1, 2):
                    if pairs[i].upper() in ('POS', 'GOB', 'COL'):
                        out.append('%s part %d spot %d %s %d' % (cue, part, spot, pairs[i].upper(), int(pairs[i + 1])))
                    else:
                        out.append('%s part %d spot %d parameter %d at %d' % (cue, part, spot, int(pairs[i]),
                                                                              int(pairs[i + 1])))
    return sorted(set(out))


for line in digest(sys.argv[1]):
    print(line)
