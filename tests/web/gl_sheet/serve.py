#!/usr/bin/env python3
"""Serves a folder on 127.0.0.1 and waits for a page to POST its picture.

  serve.py FOLDER OUT_FILE PORT_FILE [TIMEOUT_SECONDS]

Binds a free port, writes it to PORT_FILE, serves FOLDER's files, prints what
the page POSTs to /log, writes the body POSTed to /result into OUT_FILE and
exits 0; exits 1 when nothing arrives within the timeout."""
import http.server
import os
import sys
import threading


def main():
    folder, out_file, port_file = sys.argv[1:4]
    timeout = float(sys.argv[4]) if len(sys.argv) > 4 else 120.0
    done = threading.Event()

    class Handler(http.server.SimpleHTTPRequestHandler):
        def __init__(self, *args, **kwargs):
            super().__init__(*args, directory=folder, **kwargs)

        def do_POST(self):
            body = self.rfile.read(int(self.headers.get('Content-Length', 0)))
            if self.path == '/result':
                with open(out_file, 'wb') as f:
                    f.write(body)
                done.set()
            else:
                sys.stderr.write('page: %s\n' % body.decode('utf-8', 'replace'))
            self.send_response(204)
            self.end_headers()

        def log_message(self, *args):
            pass

    Handler.extensions_map['.wasm'] = 'application/wasm'
    server = http.server.ThreadingHTTPServer(('127.0.0.1', 0), Handler)
    with open(port_file + '.tmp', 'w') as f:
        f.write(str(server.server_address[1]))
    os.replace(port_file + '.tmp', port_file)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    arrived = done.wait(timeout)
    server.shutdown()
    sys.exit(0 if arrived else 1)


if __name__ == '__main__':
    main()
