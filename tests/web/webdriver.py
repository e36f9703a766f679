#!/usr/bin/env python3
"""Plays the show's page in WebKitGTK as a visitor would, through
WebKitWebDriver's W3C WebDriver (HTTP on 127.0.0.1). Standard library only.

  webdriver.py webkit http://127.0.0.1:PORT BROWSER URL UNTIL SECONDS OUT

Loads URL (a page with "test"), waits for the page's click prompt, clicks
the picture, then waits up to SECONDS for a console line of the page that
starts with UNTIL. Writes the page's console lines (window.teTestLines) to
OUT, after "context before click: STATE" and "context after click: STATE".
With UNTIL "-" it stops after the click and writes only those two lines.
BROWSER is WebKit's MiniBrowser, started by the driver. Exits with 0 once the
line came, 1 otherwise.
"""
import json
import sys
import time
import urllib.error
import urllib.request

PROMPT_SHOWN = "document.getElementById('start').style.display === 'flex'"
CONTEXT_STATE = "(window.Module && Module.teAudio) ? Module.teAudio.context.state : 'none'"
LINES = "JSON.stringify(window.teTestLines || [])"


class WebKit:
    """W3C WebDriver over HTTP, as WebKitWebDriver serves it."""

    ELEMENT = 'element-6066-11e4-a52e-4f735466cecf'

    def __init__(self, url, browser):
        self.url = url.rstrip('/')
        options = {'binary': browser, 'args': ['--automation']}
        reply = self.request('POST', '/session',
                             {'capabilities': {'alwaysMatch': {'webkitgtk:browserOptions': options}}})
        self.session = '/session/' + reply['sessionId']

    def request(self, method, path, body=None):
        data = json.dumps(body if body is not None else {}).encode() if method == 'POST' else None
        request = urllib.request.Request(self.url + path, data=data, method=method,
                                         headers={'Content-Type': 'application/json'})
        with urllib.request.urlopen(request, timeout=120) as reply:
            return json.load(reply)['value']

    def navigate(self, url):
        self.request('POST', self.session + '/url', {'url': url})

    def evaluate(self, expression):
        return self.request('POST', self.session + '/execute/sync',
                            {'script': 'return (%s);' % expression, 'args': []})

    def click(self, selector):
        element = self.request('POST', self.session + '/element', {'using': 'css selector', 'value': selector})
        self.request('POST', '%s/element/%s/click' % (self.session, element[self.ELEMENT]))

    def close(self):
        try:
            self.request('DELETE', self.session)
        except OSError:
            pass


def wait_for(page, expression, seconds):
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        if page.evaluate(expression):
            return True
        time.sleep(0.25)
    return False


def play(page, url, until, seconds, report):
    """One visit: load, click, wait for the line. True once the line came."""
    page.navigate(url)
    if not wait_for(page, PROMPT_SHOWN, 120):
        report.append('no click prompt within 120 s')
        return False
    report.append('context before click: %s' % page.evaluate(CONTEXT_STATE))
    page.click('#start')
    wait_for(page, 'Module.teStartRequested === true && (%s) === "running"' % CONTEXT_STATE, 10)
    report.append('context after click: %s' % page.evaluate(CONTEXT_STATE))
    if until == '-':
        return True
    came = wait_for(page, '(window.teTestLines || []).some(function (l) { return l.indexOf(%s) === 0; })'
                    % json.dumps(until), float(seconds))
    report += json.loads(page.evaluate(LINES) or '[]')
    return came


def main():
    if len(sys.argv) != 8 or sys.argv[1] != 'webkit':
        print(__doc__, file=sys.stderr)
        return 2
    driver, browser = sys.argv[2], sys.argv[3]
    url, until, seconds, out = sys.argv[4:8]
    came = False
    report = []
    # On a loaded machine MiniBrowser's window has now and then gone away
    # under the driver (its answer: 404, no such window); that is the
    # browser's start, not the page, so the visit is made once more in a new
    # session, and the driver's log says so.
    for attempt in (1, 2):
        page = WebKit(driver, browser)
        report = []
        try:
            came = play(page, url, until, seconds, report)
            break
        except urllib.error.HTTPError as error:
            if error.code != 404 or attempt == 2:
                raise
            print('webdriver.py: the browser window went away (%s); a new session' % error, file=sys.stderr)
        finally:
            with open(out, 'w') as lines:
                lines.write(''.join(line + '\n' for line in report))
            page.close()
    return 0 if came else 1


if __name__ == '__main__':
    sys.exit(main())
