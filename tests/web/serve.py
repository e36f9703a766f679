#!/usr/bin/env python3
"""A static web server for the browser tests, on 127.0.0.1 only.

  serve.py ROOT UPLOADS PORT_FILE

Serves the files under ROOT (GET), stores the body of every POST to
/upload/NAME/FILE as UPLOADS/NAME/FILE, and writes the port it took (a free
one) to PORT_FILE once it listens. Runs until it is terminated.
"""
import functools
import http.server
import os
import sys


class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = dict(http.server.SimpleHTTPRequestHandler.extensions_map,
                          **{'.wasm': 'application/wasm', '.js': 'text/javascript'})

    def do_POST(self):
        parts = self.path.split('?')[0].strip('/').split('/')
        if len(parts) != 3 or parts[0] != 'upload' or any(p in ('', '.', '..') for p in parts[1:]):
            self.send_error(404)
            return
        length = int(self.headers.get('Content-Length', '0'))
        body = self.rfile.read(length)
        folder = os.path.join(self.server.uploads, parts[1])
        os.makedirs(folder, exist_ok=True)
        with open(os.path.join(folder, parts[2]), 'wb') as out:
            out.write(body)
        self.send_response(204)
        self.end_headers()

    def end_headers(self):
        self.send_header('Cache-Control', 'no-store')
        super().end_headers()

    def log_message(self, format, *args):
        pass


def main():
    root, uploads, port_file = sys.argv[1:4]
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), functools.partial(Handler, directory=root))
    server.uploads = uploads
    with open(port_file + '.tmp', 'w') as out:
        out.write(str(server.server_address[1]))
    os.replace(port_file + '.tmp', port_file)
    server.serve_forever()


if __name__ == '__main__':
    main()
