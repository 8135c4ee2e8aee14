# Sourced by the scripts that make a root file system and a virtual machine's disk: lets this
# machine run another architecture's programs inside a chroot, through qemu-user, which the
# kernel's binfmt_misc hands them to (qemu-user-static's registration, with its F flag: the
# emulator is opened once, so that it works inside the chroot too). Registered once; the
# registration holds for the whole machine until it reboots.
run_programs_of() {
    local arch=$1 name
    [ "$arch" != "$(dpkg --print-architecture)" ] || return 0
    case "$arch" in
        arm64) name=qemu-aarch64 ;;
        *) name=qemu-$arch ;;
    esac
    [ -e /proc/sys/fs/binfmt_misc/register ] ||
        mount -t binfmt_misc binfmt_misc /proc/sys/fs/binfmt_misc
    [ -e "/proc/sys/fs/binfmt_misc/$name" ] ||
        cat "/usr/lib/binfmt.d/$name.conf" >/proc/sys/fs/binfmt_misc/register
}
