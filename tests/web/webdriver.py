#!/usr/bin/env python3
"""Plays the show's page in Firefox or WebKitGTK as a visitor would, through
the browser's WebDriver on 127.0.0.1: Firefox's WebDriver BiDi (a WebSocket,
the address Firefox prints) or WebKitWebDriver's W3C WebDriver (HTTP).
Standard library only.

  webdriver.py bidi ws://127.0.0.1:PORT URL UNTIL SECONDS OUT
  webdriver.py webkit http://127.0.0.1:PORT BROWSER URL UNTIL SECONDS OUT

Loads URL (a page with "test"), waits for the page's click prompt, clicks
the picture, then waits up to SECONDS for a console line of the page that
starts with UNTIL. Writes the page's console lines (window.teTestLines) to
OUT, after "context before click: STATE" and "context after click: STATE".
With UNTIL "-" it stops after the click and writes only those two lines (the
caller reads the console from the browser's own output).
BROWSER is WebKit's MiniBrowser, started by the driver. Exits with 0 once the
line came, 1 otherwise.
"""
import base64
import json
import os
import socket
import struct
import sys
import time
import urllib.request

PROMPT_SHOWN = "document.getElementById('start').style.display === 'flex'"
CONTEXT_STATE = "(window.Module && Module.teAudio) ? Module.teAudio.context.state : 'none'"
LINES = "JSON.stringify(window.teTestLines || [])"


class WebSocket:
    """A client WebSocket for text messages (the subset BiDi needs)."""

    def __init__(self, url):
        host_port, path = url[len('ws://'):].split('/', 1)
        host, port = host_port.split(':')
        # Generous: a loaded machine may keep the browser from answering for long.
        self.sock = socket.create_connection((host, int(port)), timeout=300)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(('GET /%s HTTP/1.1\r\nHost: %s\r\nUpgrade: websocket\r\nConnection: Upgrade\r\n'
                           'Sec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n'
                           % (path, host_port, key)).encode())
        reply = b''
        while b'\r\n\r\n' not in reply:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ConnectionError('no WebSocket handshake')
            reply += chunk
        if b' 101 ' not in reply.split(b'\r\n', 1)[0]:
            raise ConnectionError('WebSocket refused: %r' % reply[:80])
        self.pending = reply.split(b'\r\n\r\n', 1)[1]

    def _read(self, count):
        while len(self.pending) < count:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError('connection closed')
            self.pending += chunk
        data, self.pending = self.pending[:count], self.pending[count:]
        return data

    def send(self, text):
        payload = text.encode()
        header = bytes([0x81])
        if len(payload) < 126:
            header += bytes([0x80 | len(payload)])
        elif len(payload) < 65536:
            header += bytes([0x80 | 126]) + struct.pack('>H', len(payload))
        else:
            header += bytes([0x80 | 127]) + struct.pack('>Q', len(payload))
        mask = os.urandom(4)
        self.sock.sendall(header + mask + bytes(b ^ mask[i % 4] for i, b in enumerate(payload)))

    def receive(self):
        message = b''
        while True:
            first, second = self._read(2)
            length = second & 0x7F
            if length == 126:
                length = struct.unpack('>H', self._read(2))[0]
            elif length == 127:
                length = struct.unpack('>Q', self._read(8))[0]
            data = self._read(length)
            if first & 0x0F in (0x9, 0xA, 0x8):  # ping, pong, close: not ours
                if first & 0x0F == 0x8:
                    raise ConnectionError('closed by the browser')
                continue
            message += data
            if first & 0x80:
                return message.decode()


class Bidi:
    """Firefox's WebDriver BiDi: one session, the first tab."""

    def __init__(self, url):
        self.socket = WebSocket(url.rstrip('/') + '/session')
        self.next_id = 0
        self.call('session.new', capabilities={})
        tree = self.call('browsingContext.getTree')
        self.context = tree['contexts'][0]['context']

    def call(self, method, **params):
        self.next_id += 1
        self.socket.send(json.dumps({'id': self.next_id, 'method': method, 'params': params}))
        while True:
            reply = json.loads(self.socket.receive())
            if reply.get('id') == self.next_id:
                if reply.get('type') == 'error' or 'error' in reply:
                    raise RuntimeError('%s: %s %s' % (method, reply.get('error'), reply.get('message')))
                return reply.get('result', {})

    def navigate(self, url):
        self.call('browsingContext.navigate', context=self.context, url=url, wait='complete')

    def evaluate(self, expression):
        result = self.call('script.evaluate', expression=expression, target={'context': self.context},
                           awaitPromise=False)
        if result.get('type') == 'exception':
            return None
        return result.get('result', {}).get('value')

    def click(self, selector):
        where = self.evaluate('(function(){var r=document.querySelector(%s).getBoundingClientRect();'
                              'return JSON.stringify([Math.round(r.left+r.width/2),Math.round(r.top+r.height/2)]);})()'
                              % json.dumps(selector))
        x, y = json.loads(where)
        self.call('input.performActions', context=self.context, actions=[{
            'type': 'pointer', 'id': 'mouse', 'parameters': {'pointerType': 'mouse'},
            'actions': [{'type': 'pointerMove', 'x': x, 'y': y}, {'type': 'pointerDown', 'button': 0},
                        {'type': 'pointerUp', 'button': 0}]}])

    def close(self):
        try:
            self.call('session.end')
        except (RuntimeError, ConnectionError, OSError):
            pass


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


def main():
    if len(sys.argv) == 7 and sys.argv[1] == 'bidi':
        page = Bidi(sys.argv[2])
        url, until, seconds, out = sys.argv[3:7]
    elif len(sys.argv) == 8 and sys.argv[1] == 'webkit':
        page = WebKit(sys.argv[2], sys.argv[3])
        url, until, seconds, out = sys.argv[4:8]
    else:
        print(__doc__, file=sys.stderr)
        return 2
    came = False
    report = []
    try:
        page.navigate(url)
        if not wait_for(page, PROMPT_SHOWN, 120):
            report.append('no click prompt within 120 s')
        else:
            report.append('context before click: %s' % page.evaluate(CONTEXT_STATE))
            page.click('#start')
            wait_for(page, 'Module.teStartRequested === true && (%s) === "running"' % CONTEXT_STATE, 10)
            report.append('context after click: %s' % page.evaluate(CONTEXT_STATE))
            if until == '-':
                came = True
            else:
                came = wait_for(page, '(window.teTestLines || []).some(function (l) { return l.indexOf(%s) === 0; })'
                                % json.dumps(until), float(seconds))
                report += json.loads(page.evaluate(LINES) or '[]')
    finally:
        with open(out, 'w') as lines:
            lines.write(''.join(line + '\n' for line in report))
        page.close()
    return 0 if came else 1


if __name__ == '__main__':
    sys.exit(main())
