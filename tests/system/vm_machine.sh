# The emulated machine of the full-VM tests, sourced by them after they set HERE, WORK and
# their own variables: commands run inside through QEMU's guest agent (in_vm), a failure shows
# the service's journal, the machine ends with the test. ARCH chooses amd64 (a PC, q35) or arm64
# (the "virt" board, 1 GiB). The machine's disk is made once (make_vm_image.sh); the test puts
# an overlay of it at $WORK/disk.qcow2 and its own files on $WORK/package.img, the second disk.
QEMU_PID=""
source "$HERE/../support/waiting.sh"
source "$HERE/../support/skip.sh"
WAIT_POLL_SECONDS=1  # each look is a command inside an emulated machine

in_vm() {
    python3 "$HERE/vm_control.py" run "$WORK/agent.sock" "$*"
}
fail() {
    echo "FAIL: $*" >&2
    if [ -n "$QEMU_PID" ] && kill -0 "$QEMU_PID" 2>/dev/null; then
        echo "the service's journal:" >&2
        in_vm "journalctl -b -u infoscreen -o short-monotonic --no-pager | tail -40" >&2 || true
    else
        echo "the console:" >&2
        tail -30 "$WORK/console.log" >&2 || true
    fi
    exit 1
}
cleanup() {
    if [ -n "$QEMU_PID" ]; then
        python3 "$HERE/vm_control.py" quit "$WORK/qmp.sock" 2>/dev/null || true
        kill "$QEMU_PID" 2>/dev/null || true
        wait "$QEMU_PID" 2>/dev/null || true
    fi
    rm -rf "$WORK"
}
trap cleanup EXIT

arch=${ARCH:-$(dpkg --print-architecture)}
case "$arch" in
amd64)
    machine=(qemu-system-x86_64 -machine q35 -cpu max -m 2048)
    console=ttyS0 graphics=virtio-vga serial=virtio-serial
    ;;
arm64)
    # A keyboard on a USB port of a Pi; on the emulated board, virtio's.
    machine=(qemu-system-aarch64 -machine virt -cpu cortex-a72 -m 1024 -device virtio-keyboard-pci)
    console=ttyAMA0 graphics=virtio-gpu-pci serial=virtio-serial-pci
    ;;
*) fail "no machine for $arch" ;;
esac
[ "$(id -u)" -eq 0 ] || skip "making the machine's disk needs root"
command -v "${machine[0]}" >/dev/null || skip "${machine[0]} is missing"
VM=$(ARCH=$arch "$HERE/make_vm_image.sh") || fail "no virtual machine disk"
qemu-img create -q -f qcow2 -b "$VM/disk.img" -F raw "$WORK/disk.qcow2"

# $1: the WAV file that records the sound card; $2: more of the kernel's command line.
boot() {
    "${machine[@]}" -accel tcg -smp 2 \
        -kernel "$VM/vmlinuz" -initrd "$VM/initrd.img" \
        -append "root=/dev/vda rw console=$console systemd.show_status=0 $2" \
        -drive file="$WORK/disk.qcow2",if=virtio,format=qcow2 \
        -drive file="$WORK/package.img",if=virtio,format=raw \
        -device "$graphics" \
        -audiodev wav,id=sound,path="$1" \
        -device intel-hda -device hda-output,audiodev=sound \
        -device "$serial" \
        -chardev socket,id=agent,path="$WORK/agent.sock",server=on,wait=off \
        -device virtserialport,chardev=agent,name=org.qemu.guest_agent.0 \
        -qmp unix:"$WORK/qmp.sock",server=on,wait=off \
        -serial file:"$WORK/console.log" -display none -nic none \
        </dev/null >"$WORK/qemu.log" 2>&1 &
    QEMU_PID=$!
    started=$SECONDS
    wait_for 'in_vm true 2>/dev/null' 900 ||
        fail "the machine did not come up: $(tail -3 "$WORK/qemu.log")"
}
