#!/usr/bin/env python3
"""Acts on the page of a headless Chromium as a visitor would, through the
browser's DevTools protocol on 127.0.0.1 (--remote-debugging-port=0 writes the
port into the profile folder). Standard library only.

  devtools.py PROFILE COMMAND ARGUMENT [COMMAND ARGUMENT ...]

runs the commands in order over one connection (a phone's viewport lasts as
long as the connection):

  eval EXPRESSION     prints the expression's value (JSON)
  wait EXPRESSION     waits up to 60 s for the expression to be true
  click SELECTOR      a left click in the middle of the element
  tap SELECTOR        a touch in the middle of the element
  key KEY             a key press, e.g. Escape
  navigate URL        loads URL in the page (and waits for it)
  phone WxH           a phone's viewport of W x H CSS pixels, with touch
  screenshot FILE     the page as a PNG file
  scripts on|off      the page's scripts run (on) or not (off)

Exits with 0 on success, 1 when the browser or an element is not there or a
wait ran out.
"""
import base64
import json
import os
import socket
import struct
import sys
import time
import urllib.request

VIRTUAL_KEYS = {'Escape': 27, 'Enter': 13, ' ': 32}


class Page:
    """One WebSocket connection to the page's DevTools target."""

    def __init__(self, profile):
        with open(os.path.join(profile, 'DevToolsActivePort')) as port_file:
            port = int(port_file.readline())
        with urllib.request.urlopen('http://127.0.0.1:%d/json/list' % port, timeout=10) as reply:
            targets = json.load(reply)
        url = next(t['webSocketDebuggerUrl'] for t in targets if t.get('type') == 'page')
        path = url.split('/', 3)[3]
        self.sock = socket.create_connection(('127.0.0.1', port), timeout=30)
        key = base64.b64encode(os.urandom(16)).decode()
        self.sock.sendall(('GET /%s HTTP/1.1\r\nHost: 127.0.0.1:%d\r\nUpgrade: websocket\r\n'
                           'Connection: Upgrade\r\nSec-WebSocket-Key: %s\r\nSec-WebSocket-Version: 13\r\n\r\n'
                           % (path, port, key)).encode())
        reply = b''
        while b'\r\n\r\n' not in reply:
            chunk = self.sock.recv(4096)
            if not chunk:
                raise ConnectionError('no WebSocket handshake')
            reply += chunk
        if b' 101 ' not in reply.split(b'\r\n', 1)[0]:
            raise ConnectionError('WebSocket refused: %r' % reply[:80])
        self.pending = reply.split(b'\r\n\r\n', 1)[1]
        self.next_id = 0

    def _read(self, count):
        while len(self.pending) < count:
            chunk = self.sock.recv(65536)
            if not chunk:
                raise ConnectionError('connection closed')
            self.pending += chunk
        data, self.pending = self.pending[:count], self.pending[count:]
        return data

    def _send(self, text):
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

    def _receive(self):
        message = b''
        while True:
            first, second = self._read(2)
            length = second & 0x7F
            if length == 126:
                length = struct.unpack('>H', self._read(2))[0]
            elif length == 127:
                length = struct.unpack('>Q', self._read(8))[0]
            data = self._read(length)
            message += data
            if first & 0x80:
                return json.loads(message)

    def call(self, method, **params):
        self.next_id += 1
        self._send(json.dumps({'id': self.next_id, 'method': method, 'params': params}))
        while True:
            reply = self._receive()
            if reply.get('id') == self.next_id:
                if 'error' in reply:
                    raise RuntimeError('%s: %s' % (method, reply['error']))
                return reply.get('result', {})


def centre(page, selector):
    expression = ('(function(){var e=document.querySelector(%s);if(!e)return null;'
                  'var r=e.getBoundingClientRect();return [r.left+r.width/2,r.top+r.height/2];})()'
                  % json.dumps(selector))
    return page.call('Runtime.evaluate', expression=expression, returnByValue=True)['result'].get('value')


def evaluate(page, expression):
    result = page.call('Runtime.evaluate', expression=expression, returnByValue=True)
    return result.get('result', {}).get('value')


def run(page, command, argument):
    if command == 'eval':
        print(json.dumps(evaluate(page, argument)), flush=True)
        return True
    if command == 'wait':
        deadline = time.monotonic() + 60
        while time.monotonic() < deadline:
            if evaluate(page, argument):
                return True
            time.sleep(0.2)
        print('still false after 60 s: %s' % argument, file=sys.stderr)
        return False
    if command in ('click', 'tap'):
        where = centre(page, argument)
        if not where:
            print('no element %s' % argument, file=sys.stderr)
            return False
        if command == 'click':
            for kind in ('mousePressed', 'mouseReleased'):
                page.call('Input.dispatchMouseEvent', type=kind, x=where[0], y=where[1], button='left', clickCount=1)
        else:
            page.call('Input.dispatchTouchEvent', type='touchStart', touchPoints=[{'x': where[0], 'y': where[1]}])
            page.call('Input.dispatchTouchEvent', type='touchEnd', touchPoints=[])
        return True
    if command == 'key':
        code = VIRTUAL_KEYS.get(argument, 0)
        for kind in ('rawKeyDown', 'keyUp'):
            page.call('Input.dispatchKeyEvent', type=kind, key=argument, code=argument,
                      windowsVirtualKeyCode=code, nativeVirtualKeyCode=code)
        return True
    if command == 'navigate':
        page.call('Page.navigate', url=argument)
        deadline = time.monotonic() + 30
        while time.monotonic() < deadline:
            if evaluate(page, 'location.href === %s && document.readyState === "complete"' % json.dumps(argument)):
                return True
            time.sleep(0.1)
        return False
    if command == 'viewport':
        width, height = (int(n) for n in argument.split('x'))
        page.call('Emulation.setDeviceMetricsOverride', width=width, height=height, deviceScaleFactor=1, mobile=False)
        return True
    if command == 'phone':
        width, height = (int(n) for n in argument.split('x'))
        page.call('Emulation.setDeviceMetricsOverride', width=width, height=height, deviceScaleFactor=3,
                  mobile=True)
        page.call('Emulation.setTouchEmulationEnabled', enabled=True, maxTouchPoints=5)
        return True
    if command == 'scripts':
        page.call('Emulation.setScriptExecutionDisabled', value=argument == 'off')
        return True
    if command == 'screenshot':
        shot = page.call('Page.captureScreenshot', format='png')
        with open(argument, 'wb') as out:
            out.write(base64.b64decode(shot['data']))
        return True
    print(__doc__, file=sys.stderr)
    return False


def main():
    profile, steps = sys.argv[1], sys.argv[2:]
    if not steps or len(steps) % 2:
        print(__doc__, file=sys.stderr)
        return 2
    page = Page(profile)
    for command, argument in zip(steps[0::2], steps[1::2]):
        if not run(page, command, argument):
            return 1
    return 0


if __name__ == '__main__':
    sys.exit(main())
