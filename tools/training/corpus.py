"""The recordings that the models learn from: fetched as Debian packages, unpacked and decoded once.

corpus.tsv lists them by kind, package and glob. Everything lives in a cache folder outside the repository, and each
step skips what it finds there, unless it was made from another package file, other globs or another decoding:

    debs/    the packages
    files/   the listed files of each package, also those within its archives, catalogues and resource bundles, and
             beside them what they were taken by (UNPACKED)
    pcm/     per package and kind, one file of 16-bit samples at 48 kHz and its index, which names what it was made of
"""

import collections
import csv
import dataclasses
import functools
import io
import json
import pathlib
import re
import shutil
import struct
import subprocess
import tarfile
import tempfile
import zipfile
import zlib

import numpy as np

RATE = 48000
LIST_FILE = pathlib.Path(__file__).with_name("corpus.tsv")
FULL_SCALE = 32767

# Starting the decoder costs more than decoding a word.
FILES_PER_DECODER_RUN = 48

# Zip archives under other names, whose members are listed as if they lay in the archive's folder.
ARCHIVES = (".zip", ".pk3", ".wz")

# The decoder runs its plain code, which gives the same samples on every machine. Its SIMD kernels are chosen by CPU.
DECODER = ["ffmpeg", "-nostdin", "-v", "quiet", "-cpuflags", "0"]

# Beside a package's files: the package file and the globs that they were taken by.
UNPACKED = ".unpacked.json"

# The documents that name the licence of each file.
def _documents(package):
    return [f"usr/share/doc/{package}/copyright", f"usr/share/doc/{package}/README-REPLACEMENTS.txt.gz"]


@dataclasses.dataclass(frozen=True)
class Recording:
    package: str
    name: str
    pcm_file: str
    first: int
    frames: int
    channels: int

    @property
    def seconds(self):
        return self.frames / RATE

    def read(self, start=0, frames=None):
        """Float samples, indexed [channel, frame]."""
        frames = self.frames - start if frames is None else min(frames, self.frames - start)
        offset = 2 * (self.first + start * self.channels)
        samples = np.fromfile(self.pcm_file, np.int16, frames * self.channels, offset=offset)
        return np.ascontiguousarray(samples.reshape(-1, self.channels).T, np.float32) / FULL_SCALE


@functools.cache
def listed_globs():
    """{package: {kind: [glob]}}"""
    globs = collections.defaultdict(lambda: collections.defaultdict(list))
    with LIST_FILE.open() as rows:
        for row in csv.DictReader(rows, delimiter="\t"):
            globs[row["package"]][row["class"]].append(row["glob"])
    return globs


@functools.cache
def _matcher(globs):
    wildcards = {"**/": "(?:.*/)?", "*": "[^/]*", "?": "[^/]", "[!": "[^", ".": r"\."}
    tokens = re.compile("|".join(map(re.escape, wildcards)))
    return re.compile("|".join(tokens.sub(lambda token: wildcards[token[0]], glob) for glob in globs)).fullmatch


def matcher(globs):
    """Whether a path within a package matches one of the globs."""
    return _matcher(tuple(globs))


def package_file(cache, package):
    return max((cache / "debs").glob(f"{package}_*.deb"))


def _download(cache, package):
    folder = cache / "debs"
    folder.mkdir(parents=True, exist_ok=True)
    if not any(folder.glob(f"{package}_*.deb")):
        subprocess.run(["apt-get", "download", package], cwd=folder, check=True)
    return package_file(cache, package)


def _save(source, folder, name):
    path = (folder / name).resolve()
    if not path.is_relative_to(folder.resolve()):
        raise ValueError(f"{name} lies outside its package")
    path.parent.mkdir(parents=True, exist_ok=True)
    with path.open("wb") as target:
        shutil.copyfileobj(source, target)


def _unpack_archive(source, folder, parent, is_wanted):
    with tempfile.TemporaryFile(dir=folder) as copy:
        shutil.copyfileobj(source, copy)
        archive = zipfile.ZipFile(copy)
        for member in archive.namelist():
            if is_wanted(f"{parent}/{member}"):
                _save(archive.open(member), folder, f"{parent}/{member}")


def _unpack_sound_catalogue(source, folder, path, is_wanted):
    """A catalogue of numbered wave files, each with its title: an index of (offset, size) pairs, and at each offset the
    title's length, the title and the file. The files are saved as "<catalogue>/<number>-<title>.wav"."""
    data, catalogue = source.read(), path.removesuffix(".cat")
    count = (int.from_bytes(data[:4], "little") & 0x7FFFFFFF) // 8
    for number in range(count):
        offset, size = (int.from_bytes(data[8 * number + at : 8 * number + at + 4], "little") for at in (0, 4))
        offset &= 0x7FFFFFFF
        title_end = offset + 1 + data[offset]
        title = data[offset + 1 : title_end].split(b"\0")[0].decode("utf-8", "replace")
        title = re.sub(r"[^a-z0-9]+", "-", title.split('"')[1 if '"' in title else 0].lower()).strip("-")
        name = f"{catalogue}/{number:02d}-{title}.wav"
        if is_wanted(name) and data[title_end : title_end + 4] == b"RIFF":
            _save(io.BytesIO(data[title_end : offset + size]), folder, name)


def _unpack_resource_bundle(source, folder, path, is_wanted):
    """A compiled bundle of resources: a header, a tree of folders and files, their data and their names. A file is
    saved as "<bundle>/<its path in the tree>"."""
    data, bundle = source.read(), path.removesuffix(".rcc")
    magic, version, tree, payload, names = struct.unpack(">4sIIII", data[:20])
    if magic != b"qres":
        raise ValueError(f"{path} is not a resource bundle")
    entry_size = 14 if version == 1 else 22

    def name_at(offset):
        length = int.from_bytes(data[names + offset : names + offset + 2], "big")
        return data[names + offset + 6 : names + offset + 6 + 2 * length].decode("utf-16-be")

    def walk(index, parent):
        entry = tree + index * entry_size
        name_offset, flags = struct.unpack(">IH", data[entry : entry + 6])
        name = f"{parent}/{name_at(name_offset)}" if index else parent
        if flags & 2:
            count, first = struct.unpack(">II", data[entry + 6 : entry + 14])
            for child in range(first, first + count):
                walk(child, name)
        elif is_wanted(name) and not flags & ~1:
            offset = payload + int.from_bytes(data[entry + 10 : entry + 14], "big")
            content = data[offset + 4 : offset + 4 + int.from_bytes(data[offset : offset + 4], "big")]
            _save(io.BytesIO(zlib.decompress(content[4:]) if flags & 1 else content), folder, name)

    walk(0, bundle)


def _unpack(cache, package, globs):
    """The package's folder of files, unpacked again when the package file or the globs have changed since."""
    folder, deb = cache / "files" / package, _download(cache, package)
    made_of = {"package": deb.name, "globs": sorted(set(globs))}
    if folder.exists():
        if (folder / UNPACKED).exists() and json.loads((folder / UNPACKED).read_text()) == made_of:
            return folder
        shutil.rmtree(folder)
    unfinished = folder.with_name(package + ".part")
    if unfinished.exists():
        shutil.rmtree(unfinished)
    unfinished.mkdir(parents=True)
    is_wanted = matcher(globs + _documents(package))
    with subprocess.Popen(["dpkg-deb", "--fsys-tarfile", deb], stdout=subprocess.PIPE) as dpkg:
        with tarfile.open(fileobj=dpkg.stdout, mode="r|") as tar:
            for member in filter(tarfile.TarInfo.isfile, tar):
                name = member.name.removeprefix("./")
                parent = name.rpartition("/")[0]
                if is_wanted(name):
                    _save(tar.extractfile(member), unfinished, name)
                elif name.endswith(ARCHIVES) and any(glob.startswith(parent + "/") for glob in globs):
                    _unpack_archive(tar.extractfile(member), unfinished, parent, is_wanted)
                elif name.endswith(".cat") and any(glob.startswith(name[:-4] + "/") for glob in globs):
                    _unpack_sound_catalogue(tar.extractfile(member), unfinished, name, is_wanted)
                elif name.endswith(".rcc") and any(glob.startswith(parent + "/") for glob in globs):
                    _unpack_resource_bundle(tar.extractfile(member), unfinished, name, is_wanted)
        dpkg.stdout.read()
    if dpkg.returncode:
        raise OSError(f"cannot unpack {package}")
    (unfinished / UNPACKED).write_text(json.dumps(made_of))
    return unfinished.rename(folder)


def _decode(paths, work_folder):
    """Each file as stereo samples [frame, channel]; an empty array for a file that cannot be decoded."""
    with tempfile.TemporaryDirectory(dir=work_folder) as folder:
        outputs = [f"{folder}/{index}" for index in range(len(paths))]
        command = list(DECODER)
        for path in paths:
            command += ["-i", f"file:{path}"]
        for index, output in enumerate(outputs):
            command += ["-map", f"{index}:a:0", "-ac", "2", "-ar", str(RATE), "-f", "s16le", output]
        if subprocess.run(command).returncode == 0:
            return [np.fromfile(output, np.int16).reshape(-1, 2) for output in outputs]
    if len(paths) == 1:
        return [np.zeros((0, 2), np.int16)]
    return [_decode([path], work_folder)[0] for path in paths]


def _store(folder, names, index_file, made_of):
    index = []
    with index_file.with_suffix(".s16").open("wb") as pcm:
        for start in range(0, len(names), FILES_PER_DECODER_RUN):
            batch = names[start : start + FILES_PER_DECODER_RUN]
            for name, samples in zip(batch, _decode([folder / name for name in batch], index_file.parent)):
                if not samples.any():
                    continue
                if np.array_equal(samples[:, 0], samples[:, 1]):
                    samples = samples[:, :1]
                index.append(
                    {"name": name, "first": pcm.tell() // 2, "frames": len(samples), "channels": samples.shape[1]}
                )
                pcm.write(samples.tobytes())
    index_file.write_text(json.dumps(made_of | {"recordings": index}))


def _index_file(cache, package, kind):
    return cache / "pcm" / f"{package}.{kind}.json"


def _made_of(index_file):
    """What an index was made of, or None for none or one of an older form."""
    index = json.loads(index_file.read_text()) if index_file.exists() else None
    return {key: value for key, value in index.items() if key != "recordings"} if isinstance(index, dict) else None


def prepare(cache, package):
    """Takes one package from the archive to decoded samples. A kind is decoded again when its globs, the package file
    or the decoding have changed."""
    kinds = listed_globs()[package]
    (cache / "pcm").mkdir(parents=True, exist_ok=True)
    folder = _unpack(cache, package, sum(kinds.values(), []))
    for kind, globs in kinds.items():
        made_of = {"package": _download(cache, package).name, "globs": globs, "decoder": DECODER}
        if _made_of(_index_file(cache, package, kind)) != made_of:
            names = sorted(filter(matcher(globs), (str(path.relative_to(folder)) for path in folder.rglob("*"))))
            _store(folder, names, _index_file(cache, package, kind), made_of)


@functools.cache
def recordings(cache, package, kind):
    index_file = _index_file(cache, package, kind)
    pcm_file = str(index_file.with_suffix(".s16"))
    entries = json.loads(index_file.read_text())["recordings"]
    return [Recording(package, pcm_file=pcm_file, **entry) for entry in entries]
