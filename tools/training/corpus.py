"""The recordings that the models learn from: fetched as Debian packages, unpacked and decoded once.

corpus.tsv lists them by kind, package and glob. Everything lives in a cache folder outside the repository, and each
step skips what it finds there:

    debs/    the packages
    files/   the listed files of each package
    pcm/     per package and kind, one file of 16-bit samples at 48 kHz and its index
"""

import collections
import csv
import dataclasses
import functools
import json
import pathlib
import re
import shutil
import subprocess
import tarfile
import tempfile
import zipfile

import numpy as np

RATE = 48000
LIST_FILE = pathlib.Path(__file__).with_name("corpus.tsv")
FULL_SCALE = 32767

# Starting the decoder costs more than decoding a word.
FILES_PER_DECODER_RUN = 48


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


def _matcher(globs):
    wildcards = {"**/": "(?:.*/)?", "*": "[^/]*", "?": "[^/]", "[!": "[^", ".": r"\."}
    tokens = re.compile("|".join(map(re.escape, wildcards)))
    return re.compile("|".join(tokens.sub(lambda token: wildcards[token[0]], glob) for glob in globs)).fullmatch


def _download(cache, package):
    folder = cache / "debs"
    folder.mkdir(parents=True, exist_ok=True)
    if not any(folder.glob(f"{package}_*.deb")):
        subprocess.run(["apt-get", "download", package], cwd=folder, check=True)
    return max(folder.glob(f"{package}_*.deb"))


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


def _unpack(cache, package, globs):
    folder = cache / "files" / package
    if folder.exists():
        return folder
    unfinished = folder.with_name(package + ".part")
    unfinished.mkdir(parents=True, exist_ok=True)
    is_wanted = _matcher(globs + [f"usr/share/doc/{package}/copyright"])
    with subprocess.Popen(["dpkg-deb", "--fsys-tarfile", _download(cache, package)], stdout=subprocess.PIPE) as dpkg:
        with tarfile.open(fileobj=dpkg.stdout, mode="r|") as tar:
            for member in filter(tarfile.TarInfo.isfile, tar):
                name = member.name.removeprefix("./")
                parent = name.rpartition("/")[0]
                if is_wanted(name):
                    _save(tar.extractfile(member), unfinished, name)
                elif name.endswith(".zip") and any(glob.startswith(parent + "/") for glob in globs):
                    _unpack_archive(tar.extractfile(member), unfinished, parent, is_wanted)
        dpkg.stdout.read()
    if dpkg.returncode:
        raise OSError(f"cannot unpack {package}")
    return unfinished.rename(folder)


def _decode(paths, work_folder):
    """Each file as stereo samples [frame, channel]; an empty array for a file that cannot be decoded."""
    with tempfile.TemporaryDirectory(dir=work_folder) as folder:
        outputs = [f"{folder}/{index}" for index in range(len(paths))]
        command = ["ffmpeg", "-nostdin", "-v", "quiet"]
        for path in paths:
            command += ["-i", f"file:{path}"]
        for index, output in enumerate(outputs):
            command += ["-map", f"{index}:a:0", "-ac", "2", "-ar", str(RATE), "-f", "s16le", output]
        if subprocess.run(command).returncode == 0:
            return [np.fromfile(output, np.int16).reshape(-1, 2) for output in outputs]
    if len(paths) == 1:
        return [np.zeros((0, 2), np.int16)]
    return [_decode([path], work_folder)[0] for path in paths]


def _store(folder, names, index_file):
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
    index_file.write_text(json.dumps(index))


def _index_file(cache, package, kind):
    return cache / "pcm" / f"{package}.{kind}.json"


def prepare(cache, package):
    """Takes one package from the archive to decoded samples."""
    kinds = listed_globs()[package]
    (cache / "pcm").mkdir(parents=True, exist_ok=True)
    for kind, globs in kinds.items():
        if not _index_file(cache, package, kind).exists():
            folder = _unpack(cache, package, sum(kinds.values(), []))
            names = sorted(filter(_matcher(globs), (str(path.relative_to(folder)) for path in folder.rglob("*"))))
            _store(folder, names, _index_file(cache, package, kind))


@functools.cache
def recordings(cache, package, kind):
    index_file = _index_file(cache, package, kind)
    pcm_file = str(index_file.with_suffix(".s16"))
    return [Recording(package, pcm_file=pcm_file, **entry) for entry in json.loads(index_file.read_text())]
