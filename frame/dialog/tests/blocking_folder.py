#!/usr/bin/env python3
"""A folder in which looking at one entry blocks, as on a hung share: a small FUSE file system.

    blocking_folder.py MOUNT_POINT

It holds a.gif, b.gif, bloque.gif and z.gif, listed in that order. Looking at bloque.gif
(its attributes) says "bloque" on standard output and waits until a line comes on standard
input, or 60 seconds, then says "libere". Standard output also says "pret" once mounted. The
file system ends when standard input ends or it is unmounted.
"""
import errno
import os
import stat
import sys
import threading
import time

from fusepy import FUSE, FuseOSError, Operations

NAMES = ["a.gif", "b.gif", "bloque.gif", "z.gif"]
released = threading.Event()


def say(word):
    sys.stdout.write(word + "\n")
    sys.stdout.flush()


class BlockingFolder(Operations):
    def getattr(self, path, fh=None):
        now = time.time()
        if path == "/":
            return dict(st_mode=stat.S_IFDIR | 0o755, st_nlink=2, st_atime=now, st_mtime=now,
                        st_ctime=now)
        name = path[1:]
        if name not in NAMES:
            raise FuseOSError(errno.ENOENT)
        if name == "bloque.gif":
            say("bloque")
            released.wait(60)
            say("libere")
        return dict(st_mode=stat.S_IFREG | 0o644, st_nlink=1, st_size=6, st_atime=now,
                    st_mtime=now, st_ctime=now)

    def readdir(self, path, fh):
        return [".", ".."] + NAMES

    def read(self, path, size, offset, fh):
        return b"GIF89a"[offset:offset + size]


def watch_input():
    sys.stdin.readline()
    released.set()


def main():
    mount_point = sys.argv[1]
    threading.Thread(target=watch_input, daemon=True).start()
    # Says it is ready once the kernel answers for the mount point.
    def ready():
        for _ in range(400):
            if os.path.ismount(mount_point):
                say("pret")
                return
            time.sleep(0.05)
    threading.Thread(target=ready, daemon=True).start()
    FUSE(BlockingFolder(), mount_point, foreground=True, nothreads=False, ro=True)


if __name__ == "__main__":
    main()
