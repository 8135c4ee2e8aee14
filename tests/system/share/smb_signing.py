#!/usr/bin/env python3
"""Asks an SMB server (HOST [PORT], default 445) what it demands of a client that does not
sign: sends a bare SMB 2 NEGOTIATE (dialects 2.0.2 and 2.1, signing enabled but not required by
the client) and prints "signing required" or "signing not required" from the SecurityMode of
the answer. Exits 2 when the server does not answer as an SMB 2 server."""
import socket
import struct
import sys


def negotiate(host: str, port: int) -> int:
    header = b"\xfeSMB" + struct.pack("<HHIHHIIQIIQ16s", 64, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, b"")
    dialects = (0x0202, 0x0210)
    body = struct.pack("<HHHHI16sQ", 36, len(dialects), 1, 0, 0, b"infoscreen-test!", 0)
    body += b"".join(struct.pack("<H", d) for d in dialects)
    message = header + body
    with socket.create_connection((host, port), timeout=10) as connection:
        connection.sendall(struct.pack(">I", len(message)) + message)
        answer = b""
        while len(answer) < 4 + 64 + 4:
            chunk = connection.recv(4096)
            if not chunk:
                break
            answer += chunk
    if len(answer) < 4 + 64 + 4 or answer[4:8] != b"\xfeSMB":
        print("no SMB 2 answer", file=sys.stderr)
        sys.exit(2)
    status = struct.unpack_from("<I", answer, 4 + 8)[0]
    if status != 0:
        print(f"NEGOTIATE refused: status 0x{status:08x}", file=sys.stderr)
        sys.exit(2)
    return struct.unpack_from("<H", answer, 4 + 64 + 2)[0]


if __name__ == "__main__":
    mode = negotiate(sys.argv[1], int(sys.argv[2]) if len(sys.argv) > 2 else 445)
    print("signing required" if mode & 0x02 else "signing not required")
