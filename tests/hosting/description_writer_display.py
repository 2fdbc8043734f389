#!/usr/bin/env python3
"""The program that writes the LV2 description at build time must open no X display: a server
that goes away while it runs would end it, and the build with it. A listening socket stands in for
a display named by DISPLAY; the writer runs on a copy of the plug-in and must never connect."""
import os
import shutil
import socket
import subprocess
import sys
import tempfile

SOCKET_DIR = "/tmp/.X11-unix"


def listen_on_free_display():
    os.makedirs(SOCKET_DIR, mode=0o1777, exist_ok=True)
    for number in range(4000 + os.getpid() % 1000, 6000):
        path = os.path.join(SOCKET_DIR, f"X{number}")
        server = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        try:
            server.bind(path)
        except OSError:
            server.close()
            continue
        server.listen(8)
        server.setblocking(False)
        return server, path, number
    raise RuntimeError("no free display number")


def connections_taken(server):
    taken = 0
    while True:
        try:
            connection, _ = server.accept()
        except BlockingIOError:
            return taken
        connection.close()
        taken += 1


def main():
    writer, library = sys.argv[1], sys.argv[2]
    server, path, number = listen_on_free_display()
    try:
        with tempfile.TemporaryDirectory() as scratch:
            copy = os.path.join(scratch, os.path.basename(library))
            shutil.copy(library, copy)
            environment = dict(os.environ, DISPLAY=f":{number}")
            try:
                result = subprocess.run([writer, copy], env=environment, timeout=60,
                                        capture_output=True, text=True)
                status, output = result.returncode, result.stdout + result.stderr
            except subprocess.TimeoutExpired:
                status, output = "a time-out, waiting on the display", ""
            wrote = all(os.path.exists(os.path.join(scratch, name))
                        for name in ("manifest.ttl", "dsp.ttl", "ui.ttl"))
        connections = connections_taken(server)
    finally:
        server.close()
        os.unlink(path)

    failed = 0
    for ok, what in ((status == 0, f"the writer exits 0 (it gave {status})"),
                     (wrote, "the writer writes the three description files"),
                     (connections == 0, f"the writer opens no display ({connections} connections)")):
        print(("ok: " if ok else "FAILED: ") + what)
        failed += 0 if ok else 1
    if failed:
        print(output)
    print(f"{3 - failed} passed, {failed} failed")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
