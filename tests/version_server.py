#!/usr/bin/env python3
"""An HTTPS server on the loopback interface for the version check tests.

Usage: version_server.py CERTIFICATE KEY
Listens on 127.0.0.1 at a free port, prints the port on a line of its own, then answers

  GET /reply/STATUS/HEX          STATUS with the body whose bytes HEX spells, whole
  GET /reply/STATUS/HEX/cut      announces twice that length, sends the body, closes the connection

A 3xx reply carries a Location that points at a reply of "1003", which a client that followed it
would show. The server stops when its standard input closes or when it is killed.
"""

import http.server
import ssl
import sys
import threading

REDIRECT_TARGET = "/reply/200/" + b"1003".hex()


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def log_message(self, format, *args):
        pass

    def do_GET(self):
        parts = self.path.split("?")[0].split("/")
        if len(parts) < 4 or parts[1] != "reply":
            self.send_error(400)
            return
        status = int(parts[2])
        body = bytes.fromhex(parts[3])
        cut = len(parts) > 4 and parts[4] == "cut"
        self.send_response(status)
        if 300 <= status < 400:
            self.send_header("Location", REDIRECT_TARGET)
        self.send_header("Content-Type", "text/plain")
        self.send_header("Content-Length", str(2 * len(body) if cut else len(body)))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()
        if cut:
            self.close_connection = True


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True

    def __init__(self, context):
        super().__init__(("127.0.0.1", 0), Handler)
        self.context = context

    # The handshake happens in the connection's own thread, so a client that fails it (an
    # untrusted certificate) or stalls in it never holds up the others.
    def finish_request(self, request, client_address):
        try:
            connection = self.context.wrap_socket(request, server_side=True)
        except OSError:
            return
        try:
            self.RequestHandlerClass(connection, client_address, self)
        finally:
            connection.close()


def main():
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[1], sys.argv[2])
    server = Server(context)
    print(server.server_address[1], flush=True)
    threading.Thread(target=server.serve_forever, daemon=True).start()
    sys.stdin.read()
    server.shutdown()


if __name__ == "__main__":
    main()
