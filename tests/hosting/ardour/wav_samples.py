"""Reads and writes the WAV files the Ardour test exchanges: integer PCM or 32-bit float, any
channel count, as lists of float channels. The standard library's wave module reads only
integer PCM, and Ardour writes float files with extra chunks, so the chunks are walked here."""
import struct

PCM, FLOAT = 1, 3
EXTENSIBLE = 0xFFFE


def read(path):
    """Returns (sample_rate, channels), each channel a list of floats."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:4] not in (b"RIFF", b"RF64") or data[8:12] != b"WAVE":
        raise ValueError(path + " is not a WAV file")
    fmt, samples = None, None
    position = 12
    while position + 8 <= len(data):
        name, size = data[position:position + 4], struct.unpack_from("<I", data, position + 4)[0]
        body = data[position + 8:position + 8 + size]
        if name == b"fmt ":
            fmt = struct.unpack_from("<HHIIHH", body)
            if fmt[0] == EXTENSIBLE:
                fmt = (struct.unpack_from("<H", body, 24)[0],) + fmt[1:]
        elif name == b"data":
            samples = body
        position += 8 + size + (size & 1)
    if fmt is None or samples is None:
        raise ValueError(path + " has no format or no data")
    encoding, channel_count, rate, _, _, bits = fmt
    return rate, _deinterleave(_decode(samples, encoding, bits), channel_count)


def _decode(samples, encoding, bits):
    if encoding == FLOAT and bits == 32:
        return struct.unpack("<%df" % (len(samples) // 4), samples)
    if encoding == PCM and bits in (16, 24, 32):
        width = bits // 8
        scale = float(1 << (bits - 1))
        return [int.from_bytes(samples[i:i + width], "little", signed=True) / scale
                for i in range(0, len(samples) - width + 1, width)]
    raise ValueError("unsupported WAV encoding %d with %d bits" % (encoding, bits))


def _deinterleave(values, channel_count):
    return [list(values[c::channel_count]) for c in range(channel_count)]


def write_float(path, rate, channels):
    """Writes the channels as a 32-bit float WAV file."""
    frames = len(channels[0])
    interleaved = [channel[i] for i in range(frames) for channel in channels]
    body = struct.pack("<%df" % len(interleaved), *interleaved)
    block = 4 * len(channels)
    header = struct.pack("<4sI4s4sIHHIIHH4sI", b"RIFF", 36 + len(body), b"WAVE", b"fmt ", 16, FLOAT,
                         len(channels), rate, rate * block, block, 32, b"data", len(body))
    with open(path, "wb") as f:
        f.write(header + body)
