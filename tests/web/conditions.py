#!/usr/bin/env python3
"""Puts the show's page in headless Chromium through a visitor's everyday
conditions, each at a moment of the song heard, over the DevTools protocol
(the page was opened with --remote-debugging-port=0 and PROFILE is its folder).

  conditions.py PROFILE STEP ...

Each STEP is KIND:SECONDS[:LENGTH]; the steps run in order, each when the
song heard (the page's Module.teAudio) reaches SECONDS:
  hide:S:L     another tab in front from S until S + L seconds of song
  stall:S:L    the page's thread busy for L seconds of wall time
  freeze:S:L   the page frozen for L seconds of wall time, as a browser
               freezes a tab in the background (another tab is in front
               meanwhile: a headless Chromium draws no frames after a
               freeze until the page is shown again)
  until:S      just waits for S seconds of song
Prints one line per step: what was done, the song heard before and after,
the page's visibility while hidden; then a line "sound: MODE output, N
frames of silence within the song" (N is "unknown" for an output that does
not count them). Exits with 1 when the page is gone or
the song does not get there in time. Standard library only.
"""
import json
import os
import sys
import time
import urllib.request

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from devtools import Page  # noqa: E402

HEARD = ('(function(){var a=window.Module&&Module.teAudio;'
         'return a&&a.ring?a.heardFrames()/a.rate:0;})()')


def endpoint(profile, path, method='GET'):
    with open(os.path.join(profile, 'DevToolsActivePort')) as port_file:
        port = int(port_file.readline())
    request = urllib.request.Request('http://127.0.0.1:%d%s' % (port, path), method=method)
    with urllib.request.urlopen(request, timeout=10) as reply:
        text = reply.read().decode()
    try:
        return json.loads(text)
    except ValueError:
        return text


def evaluate(page, expression):
    return page.call('Runtime.evaluate', expression=expression, returnByValue=True)['result'].get('value')


def heard(page):
    return float(evaluate(page, HEARD) or 0)


def wait_for_song(page, seconds, patience):
    """Waits until the song heard reaches seconds; False after patience seconds of wall time."""
    deadline = time.monotonic() + patience
    while time.monotonic() < deadline:
        if heard(page) >= seconds:
            return True
        time.sleep(0.05)
    return False


def main():
    profile = sys.argv[1]
    page = Page(profile)
    show = next(t for t in endpoint(profile, '/json/list') if t.get('type') == 'page')
    page.call('Page.enable')
    for step in sys.argv[2:]:
        kind, at, *rest = step.split(':')
        at = float(at)
        length = float(rest[0]) if rest else 0.0
        # Loading and the click take their time before the song starts.
        if not wait_for_song(page, at, at + 240):
            print('%s: the song never reached %.1f s (%.2f s heard)' % (step, at, heard(page)))
            return 1
        before = heard(page)
        if kind in ('hide', 'freeze'):
            other = endpoint(profile, '/json/new?about:blank', 'PUT')
            endpoint(profile, '/json/activate/' + other['id'])
            time.sleep(0.2)
            state = evaluate(page, 'document.visibilityState')
            if kind == 'hide':
                ok = wait_for_song(page, at + length, length + 60)
            else:
                page.call('Page.setWebLifecycleState', state='frozen')
                time.sleep(length)
                page.call('Page.setWebLifecycleState', state='active')
                ok = True
            endpoint(profile, '/json/activate/' + show['id'])
            endpoint(profile, '/json/close/' + other['id'])
            print('%s: another tab in front at %.3f s of song (the page %s)%s until %.3f s' %
                  (kind, before, state, ', frozen for %.1f s' % length if kind == 'freeze' else '', heard(page)))
            if not ok or state != 'hidden':
                return 1
        elif kind == 'stall':
            evaluate(page, 'var te_until = performance.now() + %d; while (performance.now() < te_until) {}'
                     % (length * 1000))
            print('stall: the page busy for %.1f s from %.3f s of song to %.3f s' % (length, before, heard(page)))
        elif kind == 'until':
            print('until: %.3f s of song' % before)
        else:
            print('unknown step %s' % step, file=sys.stderr)
            return 2
        sys.stdout.flush()
    sound = evaluate(page, '[Module.teAudio.mode, Module.teAudio.gapFrames]')
    print('sound: %s output, %s frames of silence within the song' %
          (sound[0], 'unknown' if sound[1] is None else sound[1]))
    return 0


if __name__ == '__main__':
    sys.exit(main())
