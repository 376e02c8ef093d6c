#!/usr/bin/env python3
"""Collects the runtime a portable installer carries for its wizard.

    make-runtime.py --wizard SFX --plugins QT_PLUGIN_DIR --base-set FILE
                    --icu-data FILE --icupkg ICUPKG --cc CC
                    --font TTF... --level N --out DIR

DIR/qor-runtime.tar.zst is the runtime as a ustar archive compressed with
zstd. The archive's members other than the wizard go into one frame that is
compressed again only when they change (the slow part: about 45 MB at a high
level), the wizard and the archive's end into a second one. DIR/runtime
holds the same files unpacked:
  bin/qor-wizard   the wizard, its search path set to ../lib
  bin/qt.conf      plugins in ../plugins when the wizard is started directly
  lib/             every library the wizard and its plugins load, outside the
                   base set and the C/C++ runtime; ICU's data library rebuilt
                   with only the items that icu-data.txt keeps
  plugins/         the platform plugins (xcb, wayland where built, offscreen),
                   the image formats and the compose input context; not xcb's
                   GL glue, since the wizard draws without OpenGL
  fonts/           one font with Cyrillic (the launcher writes its fontconfig file
                   there, naming the folder where it unpacked the runtime)
  libc/            the C and C++ runtime with its dynamic loader, for hosts whose
                   own is older than the build's; qt.conf again, since started
                   through that loader the wizard's folder is this one

The libraries are resolved as the build machine resolves them (ldd); a
library of the base set is left to the host, and so is everything only it
needs.
"""

import argparse
import fnmatch
import io
import os
import re
import shutil
import subprocess
import sys
import tarfile

# The C and C++ runtime: started through the runtime's own loader, the wizard
# gets all of it from here, so that a host library built against an older C
# library finds the pieces it links (libpthread, libdl) in the same version.
# libmvec stays out (1 MB): none of the base set links it.
C_RUNTIME = [
    "ld-linux-x86-64.so.2", "libc.so.6", "libm.so.6", "libpthread.so.0",
    "libdl.so.2", "librt.so.1", "libutil.so.1", "libresolv.so.2", "libanl.so.1",
    "libstdc++.so.6", "libgcc_s.so.1",
]

PLUGINS = [
    "platforms/libqxcb.so",
    "platforms/libqwayland-generic.so",
    "platforms/libqoffscreen.so",
    "imageformats/libqgif.so",
    "imageformats/libqico.so",
    "imageformats/libqjpeg.so",
    "platforminputcontexts/libcomposeplatforminputcontextplugin.so",
]
OPTIONAL_PLUGINS = {"platforms/libqwayland-generic.so"}

QT_CONF = "[Paths]\nPrefix = ..\nPlugins = plugins\n"

def read_names(path):
    """The names of a list file: one a line, a reason after #."""
    names = set()
    with open(path, encoding="utf-8") as lines:
        for line in lines:
            name = line.split("#", 1)[0].strip()
            if name:
                names.add(name)
    return names


def needed(path):
    """The DT_NEEDED names of an ELF file."""
    out = subprocess.run(["readelf", "-d", "-W", path], check=True, capture_output=True, text=True).stdout
    return re.findall(r"\(NEEDED\)\s+Shared library: \[([^\]]+)\]", out)


def resolved(path):
    """Where the build machine's loader finds each library of path's closure."""
    out = subprocess.run(["ldd", path], check=True, capture_output=True, text=True).stdout
    found = {}
    for line in out.splitlines():
        match = re.match(r"\s*(\S+) => (/\S+)", line)
        if match:
            found[match.group(1)] = match.group(2)
        else:
            match = re.match(r"\s*(/\S+) \(0x", line)
            if match:
                found[os.path.basename(match.group(1))] = match.group(1)
    return found


def copy(source, target):
    os.makedirs(os.path.dirname(target), exist_ok=True)
    shutil.copyfile(source, target)  # follows the soname's symbolic link
    os.chmod(target, 0o755)


def collect_libraries(roots, base_set):
    """Every library the roots load outside the base set and the C runtime."""
    libraries = {}
    queue = list(roots)
    while queue:
        path = queue.pop()
        where = resolved(path)
        for name in needed(path):
            if name in base_set or name in C_RUNTIME or name in libraries:
                continue
            if name not in where:
                sys.exit(f"make-runtime: {path} needs {name}, which this machine does not have")
            libraries[name] = where[name]
            queue.append(where[name])
    return libraries


def c_runtime_sources(wizard):
    where = resolved(wizard)
    libc_dir = os.path.dirname(os.path.realpath(where["libc.so.6"]))
    sources = {}
    for name in C_RUNTIME:
        path = where.get(name) or os.path.join(libc_dir, name)
        if not os.path.exists(path):
            sys.exit(f"make-runtime: the C runtime's {name} is not at {path}")
        sources[name] = path
    return sources


# ---- ICU's data ------------------------------------------------------------
# ICU keeps its data in one library: a single symbol, icudtNN_dat, holding a
# package of items (collation tables, locale bundles, converters, ...). The
# runtime's copy is rebuilt with the items that the keep list names, under
# the same soname and symbol; ICU finds the rest missing and falls back.

def elf_symbol(path, pattern):
    """(name, file offset, size) of the one dynamic symbol matching pattern."""
    symbols = subprocess.run(["readelf", "--dyn-syms", "-W", path], check=True, capture_output=True, text=True).stdout
    found = [(m.group(3), int(m.group(1), 16), int(m.group(2), 0))
             for m in re.finditer(r"^\s*\d+: ([0-9a-f]+)\s+(\S+) OBJECT\s+GLOBAL\s+\S+\s+\d+ (\S+)$",
                                  symbols, re.MULTILINE)
             if re.fullmatch(pattern, m.group(3))]
    if len(found) != 1:
        sys.exit(f"make-runtime: {path} has {len(found)} symbols like {pattern}, not one")
    name, address, size = found[0]
    segments = subprocess.run(["readelf", "-l", "-W", path], check=True, capture_output=True, text=True).stdout
    for m in re.finditer(r"^\s*LOAD\s+0x([0-9a-f]+) 0x([0-9a-f]+) \S+ 0x([0-9a-f]+)", segments, re.MULTILINE):
        offset, start, length = (int(g, 16) for g in m.groups())
        if start <= address and address + size <= start + length:
            return name, address - start + offset, size
    sys.exit(f"make-runtime: {name} of {path} lies in no loaded segment")


def soname(path):
    out = subprocess.run(["readelf", "-d", "-W", path], check=True, capture_output=True, text=True).stdout
    return re.search(r"\(SONAME\)\s+Library soname: \[([^\]]+)\]", out).group(1)


def kept_items(items, patterns):
    """The items that the patterns name; each pattern must name one at least."""
    for pattern in patterns:
        if not fnmatch.filter(items, pattern):
            sys.exit(f"make-runtime: the ICU data has no item like {pattern}")
    return [item for item in items if any(fnmatch.fnmatchcase(item, p) for p in patterns)]


def trim_icu_data(source, keep_list, icupkg, cc, work):
    """A copy of ICU's data library source (in work) with only the kept items."""
    shutil.rmtree(work, ignore_errors=True)
    os.makedirs(work)
    symbol, offset, size = elf_symbol(source, r"icudt\d+_dat")
    with open(source, "rb") as library:
        library.seek(offset)
        data = library.read(size)
    if data[8:10] != b"\0\0":
        sys.exit(f"make-runtime: {source} holds ICU data that is not little-endian ASCII")
    # icupkg names the items of a package after its file: icudt72l for icudt72_dat.
    package = symbol[:-len("_dat")] + "l"
    full = os.path.join(work, "full", package + ".dat")
    os.makedirs(os.path.dirname(full))
    with open(full, "wb") as out:
        out.write(data)
    items = subprocess.run([icupkg, "-l", full], check=True, capture_output=True, text=True).stdout.split()
    kept = set(kept_items(items, read_names(keep_list)))
    removed = os.path.join(work, "removed.txt")
    with open(removed, "w", encoding="utf-8") as out:
        out.writelines(item + "\n" for item in items if item not in kept)
    # icupkg refuses to drop an item that a kept one refers to.
    trimmed = os.path.join(work, package + ".dat")
    subprocess.run([icupkg, "-r", removed, full, trimmed], check=True, stdout=subprocess.DEVNULL)
    shutil.rmtree(os.path.dirname(full))
    assembly = os.path.join(work, "data.S")
    with open(assembly, "w", encoding="utf-8") as out:
        out.write(f"""    .section .rodata
    .globl {symbol}
    .type {symbol}, @object
    .balign 16
{symbol}:
    .incbin "{package}.dat"
    .size {symbol}, . - {symbol}
    .section .note.GNU-stack, "", @progbits
""")
    target = os.path.join(work, soname(source))
    subprocess.run([cc, "-shared", "-nostdlib", f"-Wl,-soname,{soname(source)}", "-o", target, assembly],
                   check=True, cwd=work)
    return target


def tar_member(archive, root, path):
    info = archive.gettarinfo(os.path.join(root, path), arcname=path)
    info.uid = info.gid = 0
    info.uname = info.gname = ""
    info.mtime = 0
    if info.isdir():
        archive.addfile(info)
    else:
        with open(os.path.join(root, path), "rb") as data:
            archive.addfile(info, data)


def tar_bytes(root, paths, end):
    """The ustar members of paths (relative to root); with the end blocks if end."""
    out = io.BytesIO()
    archive = tarfile.open(fileobj=out, mode="w", format=tarfile.USTAR_FORMAT)
    for path in paths:
        tar_member(archive, root, path)
    if end:
        archive.close()
    return out.getvalue()


# zstd's window: 2 MiB instead of the 8 MiB of level 19. The launcher then
# unpacks the runtime in 0.14 s instead of 0.20 s, its window staying in the
# processor's cache, for 2 % more bytes (15.6 MB instead of 15.2 MB).
WINDOW_LOG = 21


def compress(path, level, out):
    """From a file, so that zstd knows the size and tunes for it."""
    subprocess.run(["zstd", "-q", "-f", f"-{level}", f"--zstd=wlog={WINDOW_LOG}", "-T0", path, "-o", out],
                   check=True)
    return out


def write_archive(root, out, level):
    paths = []
    for folder, folders, files in os.walk(root):
        folders.sort()
        for name in sorted(folders + files):
            paths.append(os.path.relpath(os.path.join(folder, name), root))
    wizard = os.path.join("bin", "qor-wizard")
    libraries = tar_bytes(root, [p for p in paths if p != wizard], end=False)
    libraries_tar = os.path.join(out, "libraries.tar")
    libraries_frame = f"{libraries_tar}.{level}.w{WINDOW_LOG}.zst"
    unchanged = os.path.exists(libraries_frame) and os.path.exists(libraries_tar) \
        and open(libraries_tar, "rb").read() == libraries
    if not unchanged:
        with open(libraries_tar, "wb") as tar:
            tar.write(libraries)
        compress(libraries_tar, level, libraries_frame)
    wizard_tar = os.path.join(out, "wizard.tar")
    with open(wizard_tar, "wb") as tar:
        tar.write(tar_bytes(root, [wizard], end=True))
    with open(os.path.join(out, "qor-runtime.tar.zst"), "wb") as runtime:
        for frame in (libraries_frame, compress(wizard_tar, level, wizard_tar + ".zst")):
            with open(frame, "rb") as data:
                runtime.write(data.read())


def main():
    parser = argparse.ArgumentParser(description="Collects the portable installer's runtime.")
    parser.add_argument("--wizard", required=True)
    parser.add_argument("--plugins", required=True)
    parser.add_argument("--base-set", required=True)
    parser.add_argument("--icu-data", required=True, help="the ICU data items to keep")
    parser.add_argument("--icupkg", default="icupkg")
    parser.add_argument("--cc", default="cc", help="a compiler driver that assembles and links")
    parser.add_argument("--font", action="append", required=True)
    parser.add_argument("--level", type=int, default=19)
    parser.add_argument("--out", required=True)
    args = parser.parse_args()

    base_set = read_names(args.base_set)
    root = os.path.join(args.out, "runtime")
    shutil.rmtree(root, ignore_errors=True)

    wizard = os.path.join(root, "bin", "qor-wizard")
    copy(args.wizard, wizard)
    subprocess.run(["patchelf", "--force-rpath", "--set-rpath", "$ORIGIN/../lib", wizard], check=True)

    plugins = []
    for plugin in PLUGINS:
        source = os.path.join(args.plugins, plugin)
        if not os.path.exists(source):
            if plugin in OPTIONAL_PLUGINS:
                continue
            sys.exit(f"make-runtime: the Qt plugin {source} is missing")
        target = os.path.join(root, "plugins", plugin)
        copy(source, target)
        plugins.append(target)

    for name, source in collect_libraries([wizard] + plugins, base_set).items():
        if re.fullmatch(r"libicudata\.so\.\d+", name):
            source = trim_icu_data(source, args.icu_data, args.icupkg, args.cc, os.path.join(args.out, "icu"))
        copy(source, os.path.join(root, "lib", name))
    for name, source in c_runtime_sources(wizard).items():
        copy(source, os.path.join(root, "libc", name))

    for folder in ("bin", "libc"):
        with open(os.path.join(root, folder, "qt.conf"), "w", encoding="utf-8") as conf:
            conf.write(QT_CONF)
    for font in args.font:
        copy(font, os.path.join(root, "fonts", os.path.basename(font)))
        os.chmod(os.path.join(root, "fonts", os.path.basename(font)), 0o644)
    write_archive(root, args.out, args.level)


if __name__ == "__main__":
    main()
