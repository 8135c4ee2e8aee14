#!/usr/bin/env bash
# Prints the folder of a Debian system that boots in a full virtual machine: a lean root file
# system (the package's dependencies alone, as "apt-get install --no-install-recommends" leaves
# a kiosk; made by make_rootfs.sh) with Debian's kernel and initramfs, udev and QEMU's guest
# agent, through which the test runs commands inside. RELEASE chooses the release (bookworm,
# Debian 12, by default; trixie, Debian 13). As on a PC without a desktop, the ALSA tools are
# not installed (nothing has ever set the sound card's levels); apt finds them in its cache
# when the package needs them. The folder holds disk.img (raw ext4, the root file system),
# vmlinuz and initrd.img. Made once and kept under /var/cache; made again when the root file
# system or the list below changes. ARCH=arm64 makes an arm64 one (see make_rootfs.sh).
set -euo pipefail
HERE=$(cd "$(dirname "$0")" && pwd)
arch=${ARCH:-$(dpkg --print-architecture)}
# Samba, its client and the kernel's NFS server for the network share test, as a site has them.
packages=("linux-image-$arch" initramfs-tools udev kmod qemu-guest-agent samba smbclient cifs-utils
    nfs-kernel-server e2fsprogs)
release=${RELEASE:-bookworm}
rootfs=$(RELEASE=$release LEAN=1 "$HERE/make_rootfs.sh")
source "$HERE/foreign_arch.sh"
run_programs_of "$arch"
cache=${INFOSCREEN_ROOTFS_CACHE:-/var/cache/infoscreen-tests}
key=$( (echo "$rootfs"; printf '%s\n' "${packages[@]}"; echo v3) | sha256sum | cut -c1-12)
vm="$cache/vm-$release-$arch-$key"
# One maker at a time (two stages run side by side would pull the tree from under each other).
mkdir -p "$cache"
exec 9>"$vm.lock"
flock 9
if [ -e "$vm/.complete" ]; then
    echo "$vm"
    exit 0
fi
echo "making a Debian $release virtual machine's disk in $vm (once)" >&2
rm -rf "$vm" "$vm.partial"
mkdir -p "$vm.partial"
tree="$vm.partial/tree"
cp -a "$rootfs" "$tree"
rm -f "$tree/.complete"
mount_chroot() {
    mount -t proc proc "$tree/proc"
    mount -t sysfs sys "$tree/sys"
    mount --bind /dev "$tree/dev"
}
umount_chroot() {
    umount "$tree/dev" "$tree/sys" "$tree/proc" 2>/dev/null || true
}
trap umount_chroot EXIT
mount_chroot
# The initramfs mounts the root file system from the virtual disk. It is made once, after
# everything is installed: each package's trigger would make it again (a shell script of
# thousands of processes: minutes each under qemu-user).
chroot "$tree" dpkg-divert --quiet --local --rename --add /usr/sbin/update-initramfs
ln -s /bin/true "$tree/usr/sbin/update-initramfs"
chroot "$tree" /usr/bin/env DEBIAN_FRONTEND=noninteractive \
    apt-get install -y -q -o Dpkg::Use-Pty=0 "${packages[@]}" >&2
chroot "$tree" apt-get clean
chroot "$tree" /usr/bin/env DEBIAN_FRONTEND=noninteractive \
    apt-get purge -y -q -o Dpkg::Use-Pty=0 alsa-utils >&2
chroot "$tree" apt-get install -y -q --download-only alsa-utils >&2
rm "$tree/usr/sbin/update-initramfs"
chroot "$tree" dpkg-divert --quiet --local --rename --remove /usr/sbin/update-initramfs
# With the modules for that alone: all of them (Debian's default) take minutes more to copy.
echo MODULES=list >"$tree/etc/initramfs-tools/conf.d/virtual-disk"
printf '%s\n' virtio_pci virtio_blk ext4 >>"$tree/etc/initramfs-tools/modules"
chroot "$tree" update-initramfs -c -k "$(ls "$tree/lib/modules")" >&2
umount_chroot
trap - EXIT
echo "/dev/vda / ext4 defaults 0 1" >"$tree/etc/fstab"
echo infoscreen-vm >"$tree/etc/hostname"
cp "$tree"/boot/vmlinuz-* "$vm.partial/vmlinuz"
cp "$tree"/boot/initrd.img-* "$vm.partial/initrd.img"
chmod 644 "$vm.partial/vmlinuz" "$vm.partial/initrd.img"
# Room for the package, logs and the journal beside what is installed.
size_mb=$(( $(du -sm "$tree" | cut -f1) + 1024 ))
mkfs.ext4 -q -F -L root -d "$tree" "$vm.partial/disk.img" "${size_mb}M" >&2
rm -rf "$tree"
touch "$vm.partial/.complete"
mv "$vm.partial" "$vm"
echo "$vm"
