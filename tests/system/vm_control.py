#!/usr/bin/env python3
"""Talks to a QEMU virtual machine of the full-VM test over its two UNIX sockets.

  vm_control.py run AGENT_SOCKET 'shell command'   runs it inside (guest agent), prints its
                                                   output, exits with its status
  vm_control.py screendump QMP_SOCKET FILE.ppm     the screen as QEMU shows it
  vm_control.py keys QMP_SOCKET ctrl-alt-f1        presses keys together on its keyboard
  vm_control.py quit QMP_SOCKET                    ends the machine
"""
import base64
import json
import socket
import sys
import time


class Channel:
    """One JSON command channel: QEMU's monitor (QMP) or its guest agent."""

    def __init__(self, path, timeout):
        self.sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        self.sock.settimeout(timeout)
        self.sock.connect(path)
        self.file = self.sock.makefile("rw")

    def send(self, command, **arguments):
        message = {"execute": command}
        if arguments:
            message["arguments"] = arguments
        self.file.write(json.dumps(message) + "\n")
        self.file.flush()

    def call(self, command, **arguments):
        self.send(command, **arguments)
        while True:
            line = self.file.readline()
            if not line:
                raise RuntimeError("the channel closed")
            reply = json.loads(line)
            if "error" in reply:
                raise RuntimeError(reply["error"].get("desc", str(reply["error"])))
            if "return" in reply:
                return reply["return"]
            # Anything else is an asynchronous event: not ours.


def agent(path):
    channel = Channel(path, timeout=30)
    # The agent may hold half a reply from an earlier client: a sync with a fresh id skips it.
    token = int(time.time() * 1000) % 2**31
    channel.send("guest-sync", id=token)
    while True:
        line = channel.file.readline()
        if not line:
            raise RuntimeError("the guest agent closed")
        try:
            if json.loads(line).get("return") == token:
                return channel
        except ValueError:
            continue


def run(path, command, seconds=600):
    channel = agent(path)
    pid = channel.call("guest-exec", path="/bin/sh", arg=["-c", command],
                       **{"capture-output": True})["pid"]
    deadline = time.monotonic() + seconds
    while time.monotonic() < deadline:
        status = channel.call("guest-exec-status", pid=pid)
        if status.get("exited"):
            for key, stream in (("out-data", sys.stdout), ("err-data", sys.stderr)):
                if key in status:
                    stream.write(base64.b64decode(status[key]).decode(errors="replace"))
            return status.get("exitcode", 1)
        time.sleep(0.2)
    print(f"still running after {seconds} s: {command}", file=sys.stderr)
    return 124


def monitor(path):
    channel = Channel(path, timeout=60)
    channel.file.readline()  # the greeting
    channel.call("qmp_capabilities")
    return channel


def main():
    what, path = sys.argv[1], sys.argv[2]
    try:
        if what == "run":
            return run(path, sys.argv[3])
        if what == "screendump":
            monitor(path).call("screendump", filename=sys.argv[3])
            return 0
        if what == "keys":
            # Pressed together and let go, as a person does: "ctrl-alt-f1".
            keys = [{"type": "qcode", "data": key} for key in sys.argv[3].split("-")]
            monitor(path).call("send-key", keys=keys)
            return 0
        if what == "quit":
            channel = monitor(path)
            # Waited for: a command still queued when the client hangs up is dropped.
            try:
                channel.call("quit")
            except (OSError, RuntimeError):
                pass  # the machine ended before its answer came
            return 0
    except (OSError, RuntimeError) as error:
        print(f"vm_control: {error}", file=sys.stderr)
        return 1
    print(__doc__, file=sys.stderr)
    return 2


if __name__ == "__main__":
    sys.exit(main())
