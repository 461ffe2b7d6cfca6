#!/bin/sh
# Mounts (or unmounts) a 64 KiB tmpfs for the full-disk test. Where the
# test may not mount one, it says why in DIR.reason and succeeds, and the
# test skips with that reason.
set -u
action=$1
dir=$2
case $action in
  mount)
    rm -f "$dir.reason"
    mkdir -p "$dir"
    if ! mountpoint -q "$dir"; then
      if ! output=$(mount -t tmpfs -o size=64k,mode=0777 tmpfs "$dir" 2>&1); then
        echo "cannot mount a tmpfs at $dir: $output" >"$dir.reason"
        exit 0
      fi
    fi
    find "$dir" -mindepth 1 -delete
    touch "$dir/.tiny-fs"
    ;;
  unmount)
    if mountpoint -q "$dir"; then umount "$dir"; fi
    rm -f "$dir.reason"
    ;;
esac
exit 0
